#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The journal of a commit of several files: what makes the commit all or
// nothing across a kill or a power cut.
//
// It lives beside the unit it guards (an instance's .ipc, a project file) as
// "<unit>.journal", and only while a commit is unfinished. Its presence means
// "unfinished": whoever next takes the unit's lock finds it and finishes the
// commit (recover()) before doing anything else.
//
// Each record is a line, appended and synced before the step it announces:
//   RSDP-JOURNAL 1              the first line
//   temp <file>                 a temporary file is about to be made
//   file <target> <old>         the target is about to be replaced; its old
//                               content is kept under <old>, or "-" when the
//                               target did not exist
//   shared <target> <sha256>    the target is shared with other units (the
//                               project): its old content goes back only while
//                               it is still the new content written here
//   lock <file>                 another unit's lock file is about to be taken
//                               (the project's): recovery takes and frees it,
//                               so that one left by the kill goes
//   commit                      every file is in place: the old ones go
// Fields are percent-encoded (a path may hold blanks or line breaks). A last
// line without its line break was cut short by the kill and is ignored: the
// step it announced had not begun.
//
// Recovery: with "commit", every <old> and temporary file named is removed;
// without, the targets are put back newest first (each <old> renamed over its
// target, each new target removed), then the temporary files are removed.
// Each step may be repeated after a kill during recovery. The journal goes
// last.

namespace Host {

class Journal
{
public:
    explicit Journal(const QString& path);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Makes the journal (it must not exist) with its first line, synced.
    QString create();
    bool isOpen() const { return m_fd >= 0; }

    QString addTemporary(const QByteArray& file);
    // Several records, one sync.
    QString addReplacements(const QVector<QPair<QByteArray, QByteArray>>& targetAndOld);
    QString addShared(const QByteArray& target, const QByteArray& sha256Hex);
    QString addLock(const QByteArray& lockFile);
    QString addCommit();
    // Closes the descriptor (the file stays, for recover()).
    void close();

    QString path() const { return m_path; }

    // A problem with one file while recovering.
    struct Problem {
        QByteArray target;
        QString text;
    };
    // Finishes or rolls back the commit that the journal at `path` records,
    // and removes the journal; nothing when there is none. `committed` says
    // which it was. Problems leave the journal in place for the next try.
    static QVector<Problem> recover(const QString& path, bool* committed = nullptr,
                                    QVector<QByteArray>* restored = nullptr);

private:
    QString append(const QByteArray& lines);

    QString m_path;
    int m_fd = -1;
};

} // namespace Host
