#pragma once

#include "modgen/mifile.h"

#include <string>
#include <string_view>

// The initialization file of a memory, in any of the formats the generator
// reads, chosen by the file's extension (in any case):
//
//   .mem .memh   Verilog memory file, hexadecimal words ($readmemh)   memfile.h
//   .memb .bin   Verilog memory file, binary words ($readmemb)        memfile.h
//   .hex         Intel HEX when its first record starts with ":",     intelhexfile.h
//                else a Verilog memory file of hexadecimal words
//   .mif         memory initialization format (WIDTH, DEPTH, CONTENT) miffile.h
//   .coe         radix and vector                                     coefile.h
//   .mi, and any other extension: the .mi format                      mifile.h
//
// Every reader gives the same words: those of the matched port, each once,
// checked against its depth and width with the same messages.

namespace rsdp {

class ByteSource;

enum class InitFormat {
    Mi,        // .mi, and any extension not listed
    MemHex,    // .mem, .memh
    MemBinary, // .memb, .bin
    Hex,       // .hex: Intel HEX or hexadecimal words, by its content
    Mif,       // .mif
    Coe        // .coe
};

// The format of the file at `path`, by its extension.
InitFormat initFormatForPath(std::string_view path);

// Reads the file for `port` from `input` in `format`. Streams: memory is
// bounded by the port's size, not the file's. `source` names the file in
// messages.
MiContent readInitFile(InitFormat format, ByteSource& input, const std::string& source,
                       const MiPort& port);

} // namespace rsdp
