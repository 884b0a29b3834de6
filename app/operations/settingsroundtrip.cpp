/*
 * Asks a configuration dialog what it would save, gives it settings through a temporary instance
 * file, and decides whether a saved text still means what was given. dryConfirm() returns a
 * SavedConfig whose header and options have the same map types that loadSettings() takes, so a
 * caller can change a few options of one and load it back. The functions keep no state between
 * calls; what carries over from one to the next is in the dialog itself.
 */
#include "settingsroundtrip.h"

#include "host/dryconfirmation.h"
#include "ipcore/ipcorefunctions.h"
#include "ipcore/modulegendialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

namespace IPGen {

// QSettings reads an unquoted INI value with commas as a string list. Joining it again turns the
// list "a", "b" into "a, b" instead of the empty text that toString() gives for a list of several
// items.
QString settingText(const QVariant& value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

SavedConfig dryConfirm(IPCore::ModuleGenDialog* dialog)
{
    SavedConfig result;
    // Must exist before accept is invoked, and is read before it goes out of scope.
    Host::DryConfirmation dry;
    // The confirmation may destroy the dialog; the guard then turns null and the result stays
    // unsaved, with empty maps.
    QPointer<IPCore::ModuleGenDialog> guard(dialog);
    // As the OK button reaches it: the core's whole confirmation sequence.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    if (!guard || !dry.saved())
        return result;
    result.saved = true;
    result.header = dry.header();
    // Options are flattened to text so that they can be compared by sameValue(); header values
    // keep their QVariant type.
    for (auto it = dry.options().cbegin(); it != dry.options().cend(); ++it)
        result.options.insert(it.key(), settingText(it.value()));
    return result;
}

bool loadSettings(IPCore::ModuleGenDialog* dialog, const QMap<QString, QVariant>& header,
                  const QMap<QString, QString>& options, QString* why)
{
    // The directory is deleted when this function returns, so the file exists only for the
    // duration of the setOpening() call.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *why = QStringLiteral("cannot make a temporary directory: %1").arg(scratch.errorString());
        return false;
    }
    QString name = dialog->fileName();
    // A separator in the name would place the file in a subdirectory that was never made, or
    // outside the scratch directory.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        name = QStringLiteral("instance");
    const QString path = scratch.filePath(name + QStringLiteral(".ipc"));
    {
        // The inner scope destroys the QSettings object before the dialog opens the file.
        QSettings settings(path, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        for (auto it = header.cbegin(); it != header.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.beginGroup(QStringLiteral("Config"));
        for (auto it = options.cbegin(); it != options.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.endGroup();
        // Writes to disk now, so that status() tells of a failed write and not just of the values
        // held in memory.
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            *why = QStringLiteral("%1: cannot write the settings for the dialog")
                       .arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    // A false result from here leaves `why` untouched, which is how a caller tells a refusal by
    // the dialog from a file error.
    return dialog->setOpening(dialog->createPath(), path);
}

bool sameValue(const QString& given, const QString& saved, const QString& dir)
{
    if (given == saved)
        return true;
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    // Two whole numbers are decided here for good: "+8" equals "8" and "007" equals "7", while "8"
    // and "9" never reach the path comparison. Differing texts too large for 64 bits count as
    // different.
    if (whole.match(given.trimmed()).hasMatch() && whole.match(saved.trimmed()).hasMatch()) {
        bool a = false;
        bool b = false;
        const qint64 x = given.trimmed().toLongLong(&a);
        const qint64 y = saved.trimmed().toLongLong(&b);
        return a && b && x == y;
    }
    const auto truth = [](const QString& t) {
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                   ? 1
                   : t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ? 0 : -1;
    };
    // The first test matters because two texts that are no truth values both give -1 and would
    // otherwise match.
    if (truth(given) >= 0 && truth(given) == truth(saved))
        return true;
    // An empty text would resolve to `dir` itself and so equal ".".
    if (given.isEmpty() || saved.isEmpty())
        return false;
    // With `dir` as "/p", both "a.hex" and "sub/../a.hex" become "/p/a.hex".
    const auto file = [&dir](const QString& t) {
        const QString p = QDir::fromNativeSeparators(t);
        return QDir::cleanPath(QFileInfo(p).isAbsolute() ? p : dir + QLatin1Char('/') + p);
    };
    // Or one file named once through a symbolic link: both in the one form
    // the instance's files hold.
    return file(given) == file(saved)
           || IPCore::instanceFilePath(dir, given) == IPCore::instanceFilePath(dir, saved);
}

} // namespace IPGen
