#include "instancefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextCodec>


namespace IPGen {

namespace {

// A value of an INI file as its text; QSettings splits one holding commas
// into a list.
QString textOf(const QVariant& value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// The line and what it holds of the first character of `text` that no text
// file holds (a control character other than a tab, a carriage return or a
// form feed, or bytes the codec could not read); empty when there is none.
QString firstNonText(const QString& text)
{
    int line = 1;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            ++line;
        else if ((c.category() == QChar::Other_Control && c != QLatin1Char('\t')
                  && c != QLatin1Char('\r') && c != QLatin1Char('\f'))
                 || c == QChar::ReplacementCharacter)
            return QStringLiteral("line %1 holds %2")
                .arg(line)
                .arg(c == QChar::ReplacementCharacter
                         ? QStringLiteral("bytes that are not UTF-8")
                         : QStringLiteral("the control character 0x%1")
                               .arg(c.unicode(), 2, 16, QLatin1Char('0')));
    }
    return QString();
}

// Whether `bytes` read as UTF-16 (by their byte-order mark, else in the
// order their zero bytes suggest) are text.
bool isUtf16Text(const QByteArray& bytes)
{
    int evenZeros = 0, oddZeros = 0;
    for (int i = 0; i < bytes.size(); ++i)
        if (bytes.at(i) == 0)
            ++(i % 2 ? oddZeros : evenZeros);
    const int half = bytes.size() / 2;
    const bool bomLE = bytes.startsWith("\xff\xfe");
    const bool bomBE = bytes.startsWith("\xfe\xff");
    if (!bomLE && !bomBE && !(half >= 2 && (evenZeros * 2 > half || oddZeros * 2 > half)))
        return false;
    const bool bigEndian = bomBE || (!bomLE && evenZeros > oddZeros);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = QTextCodec::codecForName(bigEndian ? "UTF-16BE" : "UTF-16LE")
                             ->toUnicode(bytes.constData() + (bomLE || bomBE ? 2 : 0),
                                         bytes.size() - (bomLE || bomBE ? 2 : 0), &state);
    return state.invalidChars == 0 && firstNonText(text).isEmpty();
}

// Why `bytes` cannot be an instance file (INI text in UTF-8, as every
// writer leaves it), in the words of what it is; empty when it can be. Said
// before the core reads it: QSettings takes any bytes as a file without
// keys, and the dialog would call that another format version.
QString contentProblem(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("the file is empty (0 bytes), not an instance file; it holds "
                              "no \"version\" line and no settings");
    if (isUtf16Text(bytes))
        return QStringLiteral("the file is UTF-16 text; an instance file is UTF-8 text (INI): "
                              "save it as UTF-8 (for example iconv -f UTF-16 -t UTF-8)");
    QTextCodec::ConverterState state;
    const QString where = firstNonText(QTextCodec::codecForName("UTF-8")->toUnicode(
        bytes.constData(), bytes.size(), &state));
    if (!where.isEmpty())
        return QStringLiteral("not a text file (%1); an instance file is INI text in UTF-8")
            .arg(where);
    return QString();
}

} // namespace

InstanceFile InstanceFile::read(const QString& path)
{
    InstanceFile file;
    file.path = path;
    if (!QFileInfo(path).isFile())
        return file;
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    file.readable = settings.status() == QSettings::NoError;
    const QString versionKey = QStringLiteral("version");
    file.hasVersion = settings.contains(versionKey);
    file.version = textOf(settings.value(versionKey));
    file.fileKey = textOf(settings.value(QStringLiteral("file"))).trimmed();
    for (const QString& key : settings.childKeys())
        file.header.insert(key, textOf(settings.value(key)));
    settings.beginGroup(QStringLiteral("Config"));
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys)
        file.config.insert(key, textOf(settings.value(key)));
    return file;
}

QString InstanceFile::ownName() const
{
    return QFileInfo(path).completeBaseName();
}

QString fileKeyMismatch(const InstanceFile& file)
{
    const QString own = file.ownName();
    if (file.fileKey.isEmpty() || file.fileKey == own)
        return QString();
    // A key that is no plain file name is the dialog's to refuse, with its reason.
    for (const QChar c : file.fileKey)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')
            || c.category() == QChar::Other_Control)
            return QString();
    return QStringLiteral(
               "%1: its \"file\" key names the instance \"%2\", but the file is %3.ipc: "
               "regenerating it would write %2.ipc and %2's module files instead of %3's. "
               "Rename the file to %2.ipc, or set file=%3 in it, and run again")
        .arg(QDir::toNativeSeparators(file.path), file.fileKey, own);
}

QString instanceFileProblem(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        return QStringLiteral("%1: no such file").arg(shown);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("%1: not a readable file").arg(shown);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: cannot be read: %2").arg(shown, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("%1: cannot be read: %2").arg(shown, file.errorString());
    const QString notText = contentProblem(bytes);
    if (!notText.isEmpty())
        return QStringLiteral("%1: %2").arg(shown, notText);
    const InstanceFile text = InstanceFile::read(path);
    if (!text.hasVersion) {
        // Every writer ends each line and writes the options' group: a last
        // line without its end, or no group, before the file has told its
        // version (the last of its top keys), is where a copy or a write stopped.
        const bool ended = bytes.endsWith('\n');
        if (!ended || text.config.isEmpty())
            return QStringLiteral("%1: the file ends %2 line %3, before its \"version\" line "
                                  "and its [Config] group: it is cut short (truncated), or no "
                                  "instance file; restore it whole, or write the instance "
                                  "again with 'ipgen create'")
                .arg(shown, ended ? QStringLiteral("after") : QStringLiteral("inside"))
                .arg(bytes.count('\n') + (ended ? 0 : 1));
        return QStringLiteral("%1: the file has no \"version\" line (version=3.0 at its top, "
                              "before any [group]); it is not an instance file of this format")
            .arg(shown);
    }
    // A copied or renamed file would regenerate the instance it came from.
    return fileKeyMismatch(text);
}

} // namespace IPGen
