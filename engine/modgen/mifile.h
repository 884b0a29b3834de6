#pragma once

#include "modgen/packedwords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The memory initialization file (.mi): the power-up content of an rSDP memory,
// given as the words of one port ("-init_match port_A" or "port_B").
//
// Format. Plain text, one entry per line; blanks and tabs around an entry and
// blank lines are ignored. A UTF-8 byte-order mark at the start is skipped.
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
//                  zero-extended; the value must fit the width. A "//" or "#"
//                  after the word starts a comment to the end of the line.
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
//     1_0    // the 17th entry of the table

namespace rsdp {

class ByteSource;

struct MiContent {
    // The words given, ascending by address, each address once, zeros
    // included; of the port's width.
    PackedWords words;
    std::vector<std::string> errors; // "source:line: reason"; empty when the file is good
    // Doubts about a good file ("source: reason"): it was read, but perhaps
    // not as its writer meant.
    std::vector<std::string> warnings;
    // What the user should know about a good file and need not act on.
    std::vector<std::string> notes;
    // The format the file was read in, as messages and the module header
    // name it ("Intel HEX"); set by readInitFileByContent().
    std::string format;
};

// The port whose words the file holds.
struct MiPort {
    std::string name;        // for messages, e.g. "port A"
    std::int64_t depth = 0;  // words
    std::int64_t width = 0;  // bits per word
    // The width of the other port, for the warning that the file seems to
    // be written for it; 0: not known.
    std::int64_t otherWidth = 0;
    std::string otherName = {}; // the other port's name, e.g. "port B"
};

// Reads the file for `port` from `input`, as a stream: memory is bounded by
// the port's depth, and reading stops at the first word beyond the depth, so
// that a file far larger than the port is refused without being read through.
// A read error of `input` is reported, never taken for the end of the file.
// `source` names the file in messages.
MiContent readMiFile(ByteSource& input, const std::string& source, const MiPort& port);

// The same for a file held in memory.
MiContent readMiFile(std::string_view text, const std::string& source, const MiPort& port);

} // namespace rsdp
