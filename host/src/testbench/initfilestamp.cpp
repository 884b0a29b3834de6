/*
 * Tells whether an initialization file has changed since a module was generated from it. A stamp,
 * the file's size and SHA-256 as one line of text, is looked up behind a fixed label in the
 * module's top comment, computed again for the file as it is now, and the two are compared as
 * text. The check returns its finding as a message, empty when the stamps match.
 */
#include "host/initfilestamp.h"

#include <QCryptographicHash>
#include <QFile>

namespace Host {

namespace {

// The header comment is the module's first lines; the record is among them.
constexpr qint64 kHeaderBytes = 64 * 1024;

} // namespace

QString initFileStampLabel() { return QStringLiteral("Init file read:"); }

// An empty result means failure, with the reason in *error, which is left alone on success. An
// empty file still gets a stamp beginning "0 bytes", so the two cases cannot be confused.
QString initFileStamp(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return QString();
    }
    return QStringLiteral("%1 bytes, SHA-256 %2")
        .arg(file.size())
        .arg(QString::fromLatin1(hash.result().toHex()));
}

// Empty has two meanings here: with *error set the module could not be opened, with *error empty
// it holds no record. The clear at the start keeps an old message from blurring them.
QString recordedInitFileStamp(const QString& modulePath, QString* error)
{
    error->clear();
    QFile file(modulePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return QString();
    }
    const QByteArray label = initFileStampLabel().toLatin1();
    // A blank line ends the search as code does, so the record must stand in the first unbroken
    // run of comment lines.
    while (file.pos() < kHeaderBytes) {
        const QByteArray line = file.readLine(kHeaderBytes).trimmed();
        if (line.isEmpty() && file.atEnd())
            break;
        // Only the comment lines at the top ("//" or "--").
        if (!line.startsWith("//") && !line.startsWith("--"))
            break;
        const QByteArray text = line.mid(2).trimmed();
        if (text.startsWith(label))
            return QString::fromLatin1(text.mid(label.size()).trimmed());
    }
    return QString();
}

QString staleInitFileProblem(const QString& modulePath, const QString& initPath,
                             const QString& regenerateCommand)
{
    QString error;
    const QString recorded = recordedInitFileStamp(modulePath, &error);
    if (!error.isEmpty())
        return QStringLiteral("%1: cannot read the module: %2").arg(modulePath, error);
    if (recorded.isEmpty())
        return QStringLiteral("%1: the module does not record the initialization file %2 that "
                              "it was generated from; generate it again (%3)")
            .arg(modulePath, initPath, regenerateCommand);
    const QString now = initFileStamp(initPath, &error);
    if (now.isEmpty())
        return QStringLiteral("%1: cannot read the initialization file: %2")
            .arg(initPath, error);
    if (now != recorded)
        return QStringLiteral("%1: the initialization file changed after the module %2 was "
                              "generated from it (then %3, now %4); generate it again (%5)")
            .arg(initPath, modulePath, recorded, now, regenerateCommand);
    return QString();
}

} // namespace Host
