#pragma once

#include "modgen/mifile.h"

#include <string>

// Intel HEX files (".hex" files whose records start with ":"), as compilers
// and objcopy write them: a stream of bytes, cut into the words of the
// matched port.
//
// Format. One record a line, blanks around it and blank lines ignored, a
// UTF-8 byte-order mark at the start skipped:
//
//   :LLAAAATTDD...CC   hexadecimal digits of either case. LL: the count of
//                      data bytes DD; AAAA: a 16-bit address; TT: the type;
//                      CC: the checksum, which makes all the record's bytes
//                      add up to 0 (modulo 256).
//
//   type 00  data: LL bytes from the address AAAA above the base address
//   type 01  end of file: no data; it is the last record of the file
//   type 02  extended segment address: 2 data bytes, the base becomes 16 times them
//   type 04  extended linear address: 2 data bytes, the base becomes 65536 times them
//   type 03, 05  start address: accepted and ignored (a RAM has no entry point)
//
// The bytes of a record follow one another from its address, without
// wrapping at 64 KiB.
//
// Bytes to words. A word of w bits takes B = ceil(w / 8) bytes: word j is
// bytes j*B to j*B+B-1, the least significant byte first (at the lower
// address). When w is not a multiple of 8, the bits of a word's last byte
// above the width must be 0. A byte not given is 0. A byte given twice, a
// bad checksum, a record of an unknown type, a record after the end of file
// record and a file without one are errors; a byte beyond the last word
// stops the reading.
//
// Example, for a port of 16 words of 16 bits: word 0 is 0x1234, word 1 is 0x0001.
//
//     :0400000034120100B5
//     :00000001FF

namespace rsdp {

class ByteSource;
class TextInput;

// Reads the file for `port` from `input`. Streams as readMiFile() does:
// memory is bounded by the port's size. `source` names the file in messages.
MiContent readIntelHexFile(ByteSource& input, const std::string& source, const MiPort& port);
MiContent readIntelHexFile(TextInput& input, const std::string& source, const MiPort& port);

} // namespace rsdp
