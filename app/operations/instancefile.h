#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace IPGen {

// The text of an IP configuration file (.ipc) as the core's dialog reads it:
// an INI file in UTF-8, header keys at the top level, options in "Config".
struct InstanceFile {
    QString path;                 // as given
    bool readable = false;        // false: no such file, or not an INI file
    bool hasVersion = false;
    QString version;              // "version"
    QString fileKey;              // "file", trimmed as the dialog trims it
    QMap<QString, QString> header;  // the top-level keys and their text
    QMap<QString, QString> config;  // the keys of "Config" and their text

    static InstanceFile read(const QString& path);

    // The base name the file itself has: "b" for ".../b.ipc".
    QString ownName() const;
};

// Empty when the file's "file" key is absent or names the file itself;
// otherwise why regenerating it would write another instance's files, naming
// both and how to proceed.
QString fileKeyMismatch(const InstanceFile& file);

// Empty when the instance file at `path` can be taken up by a command: it
// exists, is a readable file of UTF-8 text (not empty, not UTF-16, no
// control characters), has a "version" line (one missing from a file whose
// last line has no end is called cut short) and its "file" key names it;
// otherwise why not, naming the file.
QString instanceFileProblem(const QString& path);

} // namespace IPGen
