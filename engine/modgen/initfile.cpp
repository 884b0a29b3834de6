#include "modgen/initfile.h"

#include "modgen/coefile.h"
#include "modgen/intelhexfile.h"
#include "modgen/memfile.h"
#include "modgen/miffile.h"
#include "modgen/textinput.h"
#include "modgen/texttokens.h"

#include <algorithm>
#include <cctype>

namespace rsdp {

InitFormat initFormatForPath(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return InitFormat::Mi;
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == "mem" || extension == "memh")
        return InitFormat::MemHex;
    if (extension == "memb" || extension == "bin")
        return InitFormat::MemBinary;
    if (extension == "hex")
        return InitFormat::Hex;
    if (extension == "mif")
        return InitFormat::Mif;
    if (extension == "coe")
        return InitFormat::Coe;
    return InitFormat::Mi;
}

MiContent readInitFile(InitFormat format, ByteSource& input, const std::string& source,
                       const MiPort& port)
{
    switch (format) {
    case InitFormat::Mi:
        return readMiFile(input, source, port);
    case InitFormat::MemHex:
        return readMemFile(input, source, port, 16);
    case InitFormat::MemBinary:
        return readMemFile(input, source, port, 2);
    case InitFormat::Mif:
        return readMifFile(input, source, port);
    case InitFormat::Coe:
        return readCoeFile(input, source, port);
    case InitFormat::Hex:
        break;
    }
    // Intel HEX when the first thing in the file is a record. White space
    // before it means nothing to either reader.
    TextInput text(input);
    while (isBlank(text.peek()))
        text.get();
    if (text.peek() == ':')
        return readIntelHexFile(text, source, port);
    return readMemFile(text, source, port, 16);
}

} // namespace rsdp
