#pragma once

// Yosys's `stat` report, read per module.

#include <QHash>
#include <QRegularExpression>
#include <QString>

// Per module of the report: the count of each cell type whose name matches
// `cellPattern`, and the memories left unmapped under the key "memories".
inline QHash<QString, QHash<QString, int>> parseYosysStat(
    const QString& report, const QString& cellPattern = QStringLiteral("\\S+"))
{
    static const QRegularExpression moduleLine(QStringLiteral("^=== (\\S+) ===$"));
    static const QRegularExpression memoriesLine(
        QStringLiteral("^\\s+Number of memories:\\s+(\\d+)$"));
    const QRegularExpression cellLine(QStringLiteral("^\\s+(%1)\\s+(\\d+)$").arg(cellPattern));
    QHash<QString, QHash<QString, int>> result;
    QString current;
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        QRegularExpressionMatch m = moduleLine.match(line);
        if (m.hasMatch()) {
            current = m.captured(1);
            result[current];
        } else if (current.isEmpty()) {
            continue;
        } else if ((m = memoriesLine.match(line)).hasMatch()) {
            result[current][QStringLiteral("memories")] = m.captured(1).toInt();
        } else if ((m = cellLine.match(line)).hasMatch()) {
            result[current][m.captured(1)] = m.captured(2).toInt();
        }
    }
    return result;
}
