#pragma once

#include "modgen/mifile.h"

#include <string>

// Memory initialization files in the ".mif" format: a header that gives the
// memory's shape and the radixes, then the content by address.
//
// Format. Plain text, keywords in any case, a UTF-8 byte-order mark at the
// start skipped; blanks, tabs and line breaks separate the tokens.
//
//   -- ...            a comment to the end of the line
//   % ... %           a comment, over several lines if need be
//   WIDTH = N;        the word width, decimal; must equal the matched port's
//   DEPTH = N;        the number of words, decimal; must equal the matched port's
//   ADDRESS_RADIX = R;  the radix of the addresses, HEX when not given
//   DATA_RADIX = R;     the radix of the words, HEX when not given
//                       R: BIN, HEX, OCT, DEC (signed decimal: a leading "-"
//                       gives the two's complement in the width) or UNS
//                       (unsigned decimal)
//   CONTENT BEGIN     the content follows, up to "END;"
//     A : W;          the word W at the address A
//     A : W1 W2 W3;   words at A, A+1, A+2
//     [A..B] : W;     the word W at every address from A to B
//     [A..B] : W1 W2; the words W1 W2 repeated over the addresses A to B
//   END;
//
// WIDTH and DEPTH are required and come, as the radixes, before CONTENT. An
// address at or beyond the depth, a range that runs backwards, an address
// given twice, a word wider than the width and text after "END;" are errors.
// Words not given are 0.
//
// Example, for a port of 16 words of 8 bits:
//
//     -- boot table
//     WIDTH = 8;
//     DEPTH = 16;
//     ADDRESS_RADIX = HEX;
//     DATA_RADIX = HEX;
//     CONTENT BEGIN
//         0 : 3A;
//         1 : FF 00 01;   % three words, at 1, 2 and 3 %
//         [8..F] : 10;
//     END;

namespace rsdp {

class ByteSource;
class TextInput;

// Reads the file for `port` from `input`. Streams as readMiFile() does.
// `source` names the file in messages.
MiContent readMifFile(ByteSource& input, const std::string& source, const MiPort& port);
MiContent readMifFile(TextInput& input, const std::string& source, const MiPort& port);

} // namespace rsdp
