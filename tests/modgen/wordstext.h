#pragma once

#include "modgen/packedwords.h"

#include <QString>
#include <QStringList>

// "addr=hex" per word, e.g. "0=3a 5=1", addresses and values in hexadecimal
// without leading zeros ("0" for a zero word); zero words left out unless
// `withZeros`. The readers' words in a form a table row can spell.
inline QString wordsText(const rsdp::PackedWords& words, bool withZeros = true)
{
    QStringList out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const rsdp::PackedWords::Word word = words[i];
        const std::int64_t length = word.bitLength();
        if (length == 0 && !withZeros)
            continue;
        QString hex;
        for (std::int64_t d = 0; d < (length + 3) / 4; ++d) {
            int value = 0;
            for (int b = 0; b < 4; ++b)
                if (word.bit(4 * d + b))
                    value |= 1 << b;
            hex.prepend(QString::number(value, 16));
        }
        out << QStringLiteral("%1=%2").arg(word.address, 0, 16).arg(hex.isEmpty() ? "0" : hex);
    }
    return out.join(' ');
}
