#include "ipcore/ipcorefunctions.h"

#include "atomicwrite.h"
#include "host/dryconfirmation.h"
#include "host/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// IP configuration files are INI files in QSettings' format, encoded in UTF-8
// (QSettings::setIniCodec("UTF-8") reads them): the header keys at the top
// level (QSettings' [General] section), the options in the group [Config].
// The text is made here, byte for byte what QSettings writes for the same
// values, and written in one atomic save (writeFileAtomically()), so a failed
// write leaves the old file as it was.

namespace IPCore {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// A key as QSettings writes it: letters, digits, '_', '-' and '.' as they
// are, every other character as %XX or %UXXXX.
QByteArray iniKey(const QString& key)
{
    QByteArray out;
    for (const QChar c : key) {
        const ushort ch = c.unicode();
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
            || ch == '_' || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kHexDigits[ch / 16];
            out += kHexDigits[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHexDigits[(ch >> shift) & 0xF];
        }
    }
    return out;
}

bool isHexDigit(ushort ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// A value's text as QSettings writes it with a UTF-8 codec: control
// characters, '"' and '\' escaped, other characters in UTF-8, and the whole
// quoted when it holds ';', ',' or '=' or starts or ends with a blank.
QByteArray iniValue(const QString& text)
{
    QByteArray out;
    bool quote = false;
    bool escapeHexDigit = false; // after a \x escape, which would swallow it
    for (int i = 0; i < text.size(); ++i) {
        const ushort ch = text.at(i).unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            quote = true;
        if (escapeHexDigit && isHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (ch) {
        case '\0': out += "\\0"; escapeHexDigit = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeHexDigit = true;
            } else if (text.at(i).isHighSurrogate() && i + 1 < text.size()
                       && text.at(i + 1).isLowSurrogate()) {
                out += text.mid(i, 2).toUtf8();
                ++i;
            } else {
                out += QString(text.at(i)).toUtf8();
            }
        }
    }
    if (quote || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

// The text of a value of a type the configuration holds, as QSettings
// turns it into one; false for any other type.
bool valueText(const QVariant& value, QString* text)
{
    switch (value.userType()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
    case QMetaType::Double:
        break;
    default:
        return false;
    }
    *text = value.toString();
    if (text->contains(QChar(0)))
        *text = QStringLiteral("@String(%1)").arg(*text);
    else if (text->startsWith(QLatin1Char('@')))
        text->prepend(QLatin1Char('@'));
    return true;
}

// One section: "[name]" and a "key=value" line per key, in the keys' order.
bool appendSection(QByteArray& out, const QByteArray& name,
                   const QMap<QString, QVariant>& values, QString* problem)
{
    if (values.isEmpty())
        return true;
    if (!out.isEmpty())
        out += '\n';
    out += '[' + name + "]\n";
    for (auto it = values.begin(); it != values.end(); ++it) {
        QString text;
        if (it.key().isEmpty() || it.key().contains(QLatin1Char('/'))
            || it.key().contains(QLatin1Char('\\'))) {
            *problem = QStringLiteral("the key \"%1\" is empty or holds a slash").arg(it.key());
            return false;
        }
        if (!valueText(it.value(), &text)) {
            *problem = QStringLiteral("the value of %1 is a %2, which the file cannot hold")
                           .arg(it.key(), QLatin1String(it.value().typeName()));
            return false;
        }
        out += iniKey(it.key()) + '=' + iniValue(text) + '\n';
    }
    return true;
}

} // namespace

bool writeIPConfig(const QString& path, const QMap<QString, QVariant>& header,
                   const QMap<QString, QVariant>& options)
{
    if (Host::DryConfirmation* dry = Host::DryConfirmation::active()) {
        dry->recordConfig(path, header, options);
        return true;
    }
    const QFileInfo target(path);
    if (!target.absoluteDir().exists()) {
        Host::error(QStringLiteral("%1: cannot write the IP configuration: the directory does not exist")
                        .arg(path));
        return false;
    }
    QByteArray text;
    QString problem;
    if (!appendSection(text, "General", header, &problem)
        || !appendSection(text, "Config", options, &problem)) {
        Host::error(QStringLiteral("%1: cannot write the IP configuration: %2").arg(path, problem));
        return false;
    }
    problem = Host::writeFileAtomically(path, text);
    if (!problem.isEmpty()) {
        Host::error(problem);
        return false;
    }
    return true;
}

int serializedValueLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int number = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine(1 << 20);
        ++number;
        const int equals = line.indexOf('=');
        if (equals < 0)
            continue;
        // Each element of a list value, quoted or not.
        for (QByteArray element : line.mid(equals + 1).split(',')) {
            element = element.trimmed();
            if (element.startsWith('"'))
                element = element.mid(1);
            if (element.startsWith("@Variant(") || element.startsWith("@DateTime("))
                return number;
        }
    }
    return 0;
}

} // namespace IPCore
