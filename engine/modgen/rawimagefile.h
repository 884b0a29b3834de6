#pragma once

#include "modgen/mifile.h"

#include <string>

// Raw binary images, as objcopy -O binary, srec_cat -binary and firmware
// builds write them: the bytes of the memory one after another, from
// address 0, with nothing else.
//
// Bytes to words, as for Intel HEX: a word of w bits takes B = ceil(w / 8)
// bytes; word j is bytes j*B to j*B+B-1, the least significant byte first.
// When w is not a multiple of 8, the bits of a word's last byte above the
// width must be 0. A file whose length is not a whole number of words has
// its last word padded with zero bytes, with a warning; a file longer than
// the port holds is refused at its first byte too many.
//
// Example, for a port of 16 words of 16 bits: the bytes 34 12 01 00 are
// word 0 = 0x1234 and word 1 = 0x0001.

namespace rsdp {

class ByteSource;

// Reads the image for `port` from `input`. Streams: memory is bounded by the
// port's size. `source` names the file in messages, which give byte offsets
// where text formats give lines.
MiContent readRawImage(ByteSource& input, const std::string& source, const MiPort& port);

} // namespace rsdp
