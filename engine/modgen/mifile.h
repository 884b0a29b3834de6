#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The memory initialization file (.mi): the power-up content of an rSDP memory,
// given as the words of one port ("-init_match port_A" or "port_B").
//
// Format. Plain text, one entry per line; blanks and tabs around an entry and
// blank lines are ignored.
//
//   //...          a comment
//   #format=bin    the radix of the words that follow: "bin" (the default) or
//   #format=hex    "hex". Directives come before the first data word; their
//   #depth=N       keys and values may be written in any case. "#depth" and
//   #width=N       "#width" (decimal) must equal the matched port's.
//   #...           any other line starting with "#" is a comment
//   @ADDR          the address (hexadecimal) of the next word
//   DIGITS         one word: digits of the radix, most significant first, "_"
//                  allowed between digits. Fewer digits than the width are
//                  zero-extended; the value must fit the width.
//
// Words follow one another from address 0, or from the last "@" address. A
// word at or beyond the depth, and an address given twice, are errors. Words
// not given are 0.
//
// Example, for a port of 16 words of 8 bits:
//
//     // boot table
//     #format=hex
//     #depth=16
//     #width=8
//     3a
//     ff
//     @8
//     1_0

namespace rsdp {

// One word of the file.
struct MiWord {
    std::uint64_t address = 0;
    // The value, least significant bit first, up to its highest 1 (empty for
    // 0); the bits above are 0. Its size never exceeds the port width.
    std::vector<bool> bits;
};

struct MiContent {
    std::vector<MiWord> words;       // ascending by address, each address once
    std::vector<std::string> errors; // "source:line: reason"; empty when the file is good
};

// The port whose words the file holds.
struct MiPort {
    std::string name;        // for messages, e.g. "port A"
    std::int64_t depth = 0;  // words
    std::int64_t width = 0;  // bits per word
};

// Reads the file for `port`. `source` names the file in messages. Time and
// memory are linear in the size of `text`, whatever the port's depth.
MiContent readMiFile(std::string_view text, const std::string& source, const MiPort& port);

} // namespace rsdp
