#pragma once

#include "modgen/mifile.h"

#include <string>
#include <vector>
#include <string_view>

// The initialization file of a memory, in any of the formats the generator
// reads. The extension (in any case) names a format:
//
//   .mem .memh .vmem  Verilog memory file, hexadecimal words ($readmemh)  memfile.h
//   .memb             Verilog memory file, binary words ($readmemb)       memfile.h
//   .bin              a raw binary image when its bytes are not text,     rawimagefile.h
//                     else a Verilog memory file of binary words
//   .hex              Intel HEX when its first record starts with ":",    intelhexfile.h
//                     else a Verilog memory file of hexadecimal words
//   .ihx .ihex        Intel HEX                                           intelhexfile.h
//   .mif              memory initialization format (WIDTH, DEPTH, CONTENT) miffile.h
//   .coe              radix and vector                                    coefile.h
//   .raw .img         raw binary image                                    rawimagefile.h
//   .mi, and any other extension: the .mi format                          mifile.h
//
// readInitFileByContent() reads a file in the format its content shows,
// the extension as a hint (initcontent.h says what shows which format).
// Every reader gives the same words: those of the matched port, each once,
// checked against its depth and width with the same messages.

namespace rsdp {

class ByteSource;

enum class InitFormat {
    Mi,        // .mi, and any extension not listed
    MemHex,    // .mem, .memh, .vmem
    MemBinary, // .memb, .bin
    Hex,       // .hex: Intel HEX or hexadecimal words, by its content
    Mif,       // .mif
    Coe,       // .coe
    IntelHex,  // .ihx, .ihex
    RawImage   // .raw, .img
};

// The format of the file at `path`, by its extension.
InitFormat initFormatForPath(std::string_view path);

// The extension of the file at `path`, in lower case and without its dot;
// empty without one.
std::string initFileExtension(std::string_view path);

// Every extension listed above, without its dot, .mi first.
std::vector<std::string> initFileExtensions();

// Whether the extension of `path` is one of those listed above.
bool extensionNamesFormat(std::string_view path);

// The format as messages and the module header name it: "a .mi file",
// "a Verilog memory file of hexadecimal words", "Intel HEX", ...
std::string initFormatName(InitFormat format);

// Reads the file for `port` from `input` in `format`. Streams: memory is
// bounded by the port's size, not the file's. `source` names the file in
// messages.
MiContent readInitFile(InitFormat format, ByteSource& input, const std::string& source,
                       const MiPort& port);

// Reads the file at `path` for `port` from `input` in the format its
// content is in, the extension deciding where the content could be more
// than one. A content that differs from the format the extension names is
// read as its content says, with a warning naming both. The result names
// the format read (MiContent::format), and its errors end in a line that
// says which it was and why.
MiContent readInitFileByContent(std::string_view path, ByteSource& input,
                                const std::string& source, const MiPort& port);

} // namespace rsdp
