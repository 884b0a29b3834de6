#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What the first bytes of an initialization file say about its format.
//
//   bytes that are not text     a raw binary image: a NUL byte, a byte that
//                               no UTF-8 text holds (such as 0xFF), or two
//                               other control bytes in the first line
//   "\xFF\xFE" or "\xFE\xFF"    UTF-16 text (its byte-order mark), as are
//                               ASCII characters each followed or preceded
//                               by a zero byte
//   ":" first                   Intel HEX records
//   WIDTH= DEPTH= ADDRESS_RADIX= DATA_RADIX= or CONTENT first
//                               a .mif file
//   memory_initialization_ first a .coe file
//   #format= #depth= #width=    .mi directives
//   "S0".."S9" and hex digits   Motorola S-records, which no reader takes
//
// "First" is the first thing after blank lines and comment lines ("//",
// "--", ";", "#" other than the directives, "/* */" and "% %" blocks).
// Anything else is words, which a .mi file and a Verilog memory file share:
// the content shows no format, and the extension decides.

namespace rsdp {

struct InitContent {
    enum class Kind {
        Words,    // digits and addresses: no format of its own
        RawImage, // bytes that are not text
        Utf16,    // UTF-16 text
        IntelHex,
        Mif,
        Coe,
        Mi,
        SRecord   // Motorola S-records: refused with what to convert them to
    };
    Kind kind = Kind::Words;
    // What shows the kind, for messages: "its first record starts with
    // \":\"", "the byte 0x00 at offset 3"; empty for Words.
    std::string evidence;
};

// The bytes of a file's start that sniffInitContent() looks at.
constexpr std::size_t kInitContentHead = 8 * 1024;

// What `head`, the first bytes of a file (all of it when it is shorter than
// kInitContentHead), shows.
InitContent sniffInitContent(std::string_view head);

} // namespace rsdp
