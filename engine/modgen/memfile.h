#pragma once

#include "modgen/mifile.h"

#include <string>

// Verilog memory files, as $readmemh and $readmemb read them: ".mem", ".memh"
// and ".hex" (when it holds no Intel HEX records) hold hexadecimal words,
// ".memb" and ".bin" binary words. The words are those of the matched port.
//
// Format. Plain text, a UTF-8 byte-order mark at the start skipped.
//
//   WORD           digits of the radix, most significant first; "_" may stand
//                  anywhere after the first digit. Fewer digits than the
//                  width are zero-extended; the value must fit the width.
//                  Words are separated by white space (blanks, tabs, line
//                  breaks), as many on a line as wanted.
//   @ADDR          the address (hexadecimal, in both radixes) of the next word
//   // ...         a comment to the end of the line
//   /* ... */      a comment, over several lines if need be
//
// Words follow one another from address 0, or from the last "@" address. A
// word at or beyond the depth, and an address given twice, are errors. Words
// not given are 0. The unknown and high-impedance digits "x", "z" and "?"
// are refused: a RAM's power-up content is made of 0s and 1s.
//
// Example, for a port of 16 words of 8 bits, read as hexadecimal:
//
//     // boot table
//     3a ff 00_01    /* three words: 0x3a, 0xff, 0x01 */
//     @8
//     10

namespace rsdp {

class ByteSource;
class TextInput;

// Reads the file for `port` from `input`; `radix` is 16 ($readmemh) or 2
// ($readmemb). Streams as readMiFile() does. `source` names the file in
// messages.
MiContent readMemFile(ByteSource& input, const std::string& source, const MiPort& port, int radix);
MiContent readMemFile(TextInput& input, const std::string& source, const MiPort& port, int radix);

} // namespace rsdp
