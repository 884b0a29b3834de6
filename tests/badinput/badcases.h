#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// How far a failing run may get.
enum class Reach {
    Nothing,  // the directory stays exactly as it was
    Generator // the configuration passed the dialog's checks, so the instance
              // file is written again (with the same bytes) and the mod file
              // may appear before the generator refuses; no module file appears
};

// One malformed input for ipgen, run in a directory of its own.
struct BadCase {
    QString name;
    QMap<QString, QByteArray> files; // written into the row's directory first
    QStringList args;                // "{dir}" stands for the row's directory
    QStringList messages;            // on standard error, in this order; "{dir}" as above
    bool firstMessage = false;       // messages[0] is the first line on standard error,
                                     // after "error: "
    int exitCode = 1;
    Reach reach = Reach::Nothing;
    bool asOtherUser = false;        // run without the right to write the directory
    QString readOnlyDir;             // a subdirectory made read-only ("." the row's own)
    bool plugins = false;            // --plugins {dir}/plugins, holding the real plug-in
                                     // beside the files "plugins/..."
};

// The rows: the command line, instance files (.ipc), memory initialization
// files (.mi) and the core's catalogue (rsdp.ipspec).
std::vector<BadCase> commandLineCases();
std::vector<BadCase> instanceFileCases();
std::vector<BadCase> memoryFileCases();
std::vector<BadCase> catalogueCases();

// The typical instance "inst" (1024 x 8 written, 256 x 32 read, pipeline, on
// the MX40) as the text of "inst.ipc", with keys set or removed: "key=value"
// at the top level, "Config/KEY=value" among the options, "-key" removes one.
// Values stand as written (QSettings' syntax); keys are in QSettings' order,
// so that a confirmed instance writes the same bytes back.
QByteArray instanceText(const QStringList& edits = {});
