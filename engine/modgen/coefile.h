#pragma once

#include "modgen/mifile.h"

#include <string>

// Memory initialization files in the ".coe" format: a radix and a vector of
// words from address 0.
//
// Format. Plain text, keywords in any case, a UTF-8 byte-order mark at the
// start skipped; blanks, tabs and line breaks separate the tokens.
//
//   ; ...                              a comment: a ";" and the rest of its line
//   memory_initialization_radix = R;   the radix of the words: 2, 10 or 16; in
//                                      radix 10 a leading "-" gives the two's
//                                      complement in the width
//   memory_initialization_vector = W0, W1 W2, ... ;
//                                      the words, from address 0, separated by
//                                      commas or white space (a comma before
//                                      the closing ";" is allowed)
//
// A ";" ends each statement, and the rest of its line is a comment. The radix
// comes before the vector, the vector is required and given once. A word at
// or beyond the depth, an empty word between two commas, a word wider than
// the width and any other keyword are errors. Words not given are 0.
//
// Example, for a port of 16 words of 8 bits:
//
//     ; boot table
//     memory_initialization_radix = 16;
//     memory_initialization_vector =
//         3a, ff, 00, 01,
//         10;

namespace rsdp {

class ByteSource;
class TextInput;

// Reads the file for `port` from `input`. Streams as readMiFile() does.
// `source` names the file in messages.
MiContent readCoeFile(ByteSource& input, const std::string& source, const MiPort& port);
MiContent readCoeFile(TextInput& input, const std::string& source, const MiPort& port);

} // namespace rsdp
