/*
 * Chooses the reader for a memory initialization file and runs it. The path's extension is looked
 * up in one table and gives a hint; the first bytes of the input, read ahead and sniffed, confirm
 * or override it. The bytes looked at are then served again ahead of the rest, so the chosen
 * reader sees the file from its start though the input is read once, forwards. A choice that the
 * extension does not bear out is told in a warning or a note, and a failed read ends with an error
 * line giving the format and the reason for it.
 */
#include "modgen/initfile.h"

#include "modgen/coefile.h"
#include "modgen/initcontent.h"
#include "modgen/intelhexfile.h"
#include "modgen/memfile.h"
#include "modgen/miffile.h"
#include "modgen/rawimagefile.h"
#include "modgen/textinput.h"
#include "modgen/texttokens.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace rsdp {

namespace {

// A source that has read its first bytes ahead, to look at them, and
// serves them again before the rest.
class PrefixSource : public ByteSource {
public:
    // Reads ahead at once, so head() is ready before the first read(). `source` is kept by
    // reference and must outlive this object; reading from it directly afterwards would miss the
    // bytes held here.
    PrefixSource(ByteSource& source, std::size_t headBytes) : m_source(source)
    {
        m_head.resize(headBytes);
        std::size_t filled = 0;
        // One read may give fewer bytes than asked for, so this asks again until the head is full
        // or a read gives 0, at the end of the input or on a failure.
        while (filled < headBytes) {
            const std::size_t got = m_source.read(m_head.data() + filled, headBytes - filled);
            if (got == 0)
                break;
            filled += got;
        }
        // Cuts off the unfilled tail: resize() above filled it with NUL bytes, which would make a
        // short text file look like a binary image. A file of 10 bytes leaves a head of 10, not
        // 8192.
        m_head.resize(filled);
    }

    // A view into m_head, which read() does not change: it stays whole while the bytes are served,
    // and lasts as long as this object.
    std::string_view head() const { return m_head; }

    std::size_t read(char* buffer, std::size_t size) override
    {
        // A read does not cross from the head into the source: it gives what is left of the head,
        // perhaps less than `size`, and the next read goes on in the source.
        if (m_served < m_head.size()) {
            const std::size_t n = std::min(size, m_head.size() - m_served);
            std::memcpy(buffer, m_head.data() + m_served, n);
            m_served += n;
            return n;
        }
        return m_source.read(buffer, size);
    }
    std::string error() const override { return m_source.error(); }

private:
    ByteSource& m_source;
    std::string m_head;
    std::size_t m_served = 0;
};

// UTF-16 maps to an image because the caller gets here with it only for a file named as one. Words
// have no format of their own, so the caller settles them by the extension before calling this.
InitFormat formatOf(InitContent::Kind kind)
{
    switch (kind) {
    case InitContent::Kind::RawImage:
    case InitContent::Kind::Utf16:
        return InitFormat::RawImage;
    case InitContent::Kind::IntelHex:
        return InitFormat::IntelHex;
    case InitContent::Kind::Mif:
        return InitFormat::Mif;
    case InitContent::Kind::Coe:
        return InitFormat::Coe;
    case InitContent::Kind::Mi:
    case InitContent::Kind::Words:
    case InitContent::Kind::SRecord:
        break;
    }
    return InitFormat::Mi;
}

// "its byte 0x00 at offset 1 is not text": the first byte of `head` that
// is 0 or beyond ASCII, as UTF-16 text has one in its first two bytes.
std::string firstNonTextByte(std::string_view head)
{
    static const char* const digits = "0123456789ABCDEF";
    for (std::size_t i = 0; i < head.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(head[i]);
        // For a head that starts with the bytes FF FE this gives "its byte 0xFF at offset 0 is not
        // text": the high four bits pick the first digit, the low four the second.
        if (c == 0 || c >= 0x80)
            return std::string("its byte 0x") + digits[c >> 4] + digits[c & 15] + " at offset "
                   + std::to_string(i) + " is not text";
    }
    return "its bytes are not text";
}

// Whether a file the extension names as `hint` may hold `content` without a
// word of doubt: ".hex" holds Intel HEX or words, ".bin" a raw image or
// words.
bool hintHolds(InitFormat hint, InitFormat content, const std::string& extension)
{
    if (hint == content)
        return true;
    if (hint == InitFormat::Hex)
        return content == InitFormat::IntelHex;
    // The table gives .bin and .memb the same format, binary words, so the extension itself is
    // tested: raw bytes are expected in a .bin file but draw a warning in a .memb file.
    return extension == "bin" && content == InitFormat::RawImage;
}

} // namespace

std::string initFileExtension(std::string_view path)
{
    // The directories go first, so that a dot in one of them is not taken for the extension's:
    // "rom.v2/data" has none, and "out\ROM.HEX" gives "hex". A name that ends in a dot gives an
    // empty extension, as one without a dot does.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(name.substr(dot + 1));
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char beyond ASCII can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

namespace {
// Every extension that names a format, in the order the file chooser lists them.
struct NamedExtension {
    const char* extension;
    InitFormat format;
};
// The one list behind the lookup, the list of extensions and the test for a known one. Entries
// must be in lower case and without a dot, as they are compared with what initFileExtension()
// returns.
const NamedExtension kNamedExtensions[] = {
    {"mi", InitFormat::Mi},          {"mem", InitFormat::MemHex},
    {"memh", InitFormat::MemHex},    {"vmem", InitFormat::MemHex},
    {"memb", InitFormat::MemBinary}, {"bin", InitFormat::MemBinary},
    {"hex", InitFormat::Hex},        {"ihx", InitFormat::IntelHex},
    {"ihex", InitFormat::IntelHex},  {"mif", InitFormat::Mif},
    {"coe", InitFormat::Coe},        {"raw", InitFormat::RawImage},
    {"img", InitFormat::RawImage},
};
} // namespace

InitFormat initFormatForPath(std::string_view path)
{
    const std::string extension = initFileExtension(path);
    for (const NamedExtension& named : kNamedExtensions)
        if (extension == named.extension)
            return named.format;
    return InitFormat::Mi;
}

std::vector<std::string> initFileExtensions()
{
    std::vector<std::string> extensions;
    for (const NamedExtension& named : kNamedExtensions)
        extensions.emplace_back(named.extension);
    return extensions;
}

bool extensionNamesFormat(std::string_view path)
{
    // Mi is also the fallback for an unknown extension, so that result alone proves nothing:
    // "rom.txt" and "rom.mi" both give Mi, and only the second is named.
    return initFormatForPath(path) != InitFormat::Mi || initFileExtension(path) == "mi";
}

std::string initFormatName(InitFormat format)
{
    switch (format) {
    case InitFormat::Mi:
        return "a .mi file";
    case InitFormat::MemHex:
        return "a Verilog memory file of hexadecimal words";
    case InitFormat::MemBinary:
        return "a Verilog memory file of binary words";
    case InitFormat::Hex:
        return "Intel HEX or a Verilog memory file of hexadecimal words";
    case InitFormat::IntelHex:
        return "Intel HEX";
    case InitFormat::Mif:
        return "a .mif file";
    case InitFormat::Coe:
        return "a .coe file";
    case InitFormat::RawImage:
        return "a raw binary image";
    }
    return {};
}

// Takes `format` as given and looks at the content for Hex alone. readInitFileByContent() has
// settled Hex before it calls this, so that case serves direct callers.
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
    case InitFormat::IntelHex:
        return readIntelHexFile(input, source, port);
    case InitFormat::RawImage:
        return readRawImage(input, source, port);
    case InitFormat::Hex:
        break;
    }
    // Intel HEX when the first thing in the file is a record. White space
    // before it means nothing to either reader.
    TextInput text(input);
    while (isBlank(text.peek()))
        text.get();
    // Both readers get `text`, not `input`: `text` has already taken bytes from `input`, and a
    // reader started on `input` would miss them.
    if (text.peek() == ':')
        return readIntelHexFile(text, source, port);
    return readMemFile(text, source, port, 16);
}

MiContent readInitFileByContent(std::string_view path, ByteSource& input,
                                const std::string& source, const MiPort& port)
{
    // From here on the file must be read through `head`, as `input` is already past its first
    // bytes.
    PrefixSource head(input, kInitContentHead);
    const InitContent content = sniffInitContent(head.head());
    const InitFormat hint = initFormatForPath(path);
    const std::string extension = initFileExtension(path);
    const bool named = extensionNamesFormat(path);
    const std::string dotted = extension.empty() ? "no extension" : "the extension ." + extension;
    const std::string unnamed = extension.empty()
                                    ? std::string("the file has no extension")
                                    : "the extension ." + extension + " names no format";
    // .bin has to be tested by name, since its hint is MemBinary. In a file named as an image,
    // bytes that look like UTF-16 may be data, so they are read; under other names the file is
    // refused before a reader runs.
    const bool rawByName = hint == InitFormat::RawImage || extension == "bin";
    if (content.kind == InitContent::Kind::Utf16 && !rawByName) {
        MiContent out;
        out.errors.push_back(source + ": the file is UTF-16 text (" + content.evidence
                             + "), as PowerShell and some Windows editors save text; save it "
                               "as UTF-8 or ASCII");
        return out;
    }
    if (content.kind == InitContent::Kind::SRecord && hint != InitFormat::RawImage) {
        MiContent out;
        out.errors.push_back(source + ": the file is Motorola S-records (" + content.evidence
                             + "), which the generator does not read: convert it to Intel HEX, "
                               "for instance with srec_cat "
                             + source + " -o rom.ihx -Intel");
        return out;
    }
    // These defaults stand for words under a known extension other than .hex: a .memb file of
    // words is read as binary words, "by the extension .memb".
    InitFormat format = hint;
    std::string why = "by " + dotted;
    std::string doubt; // a warning about the choice
    std::string note;
    if (content.kind == InitContent::Kind::Words) {
        // Words rule out Intel HEX, so the format becomes the exact one and messages do not name
        // both that .hex allows.
        if (hint == InitFormat::Hex)
            format = InitFormat::MemHex;
        else if (!named) {
            // The hint is Mi here, merely as the fallback for an unknown extension; bare words are
            // taken as hexadecimal instead, with a warning, as nothing in the file confirms the
            // radix.
            format = InitFormat::MemHex;
            why = "its content, words, as " + unnamed;
            doubt = source + ": " + unnamed + ", and the content is words: read "
                    "as a Verilog memory file of hexadecimal words; name the file .mem, .memb "
                    "or .mi to say how its words are written";
        }
    } else {
        format = formatOf(content.kind);
        if (content.kind == InitContent::Kind::Mi)
            format = InitFormat::Mi;
        // Text of UTF-16 look in a file named as an image: the words of an
        // image whose bytes alternate between 0 and text, such as 16-bit
        // values from 0x20 to 0x7E.
        const std::string evidence = content.kind == InitContent::Kind::Utf16
                                         ? firstNonTextByte(head.head())
                                         : content.evidence;
        why = "by its content: " + evidence;
        // How much is said depends on the name. Intel HEX records in rom.hex pass silently, in
        // rom.txt they give a note, as no format was named, and in rom.mem a warning, as the name
        // says hexadecimal words. Bytes like UTF-16 give a warning in a .bin file and nothing in a
        // .raw or .img file.
        if (content.kind == InitContent::Kind::Utf16) {
            if (hint != InitFormat::RawImage)
                doubt = source + ": the bytes look like UTF-16 text (" + content.evidence
                        + "), but " + dotted + " names an image: read as a raw binary image; "
                          "if the file is text, save it as UTF-8 or ASCII";
        } else if (!named)
            note = source + ": read as " + initFormatName(format) + ", as " + evidence
                   + " (" + unnamed + ")";
        else if (!hintHolds(hint, format, extension))
            doubt = source + ": the content is " + initFormatName(format) + " ("
                    + evidence + "), not " + initFormatName(hint) + " as " + dotted
                    + " says: read as " + initFormatName(format);
    }
    MiContent out = readInitFile(format, head, source, port);
    out.format = initFormatName(format);
    // On failure the errors stand alone: the last one tells the format and why it was chosen, and
    // the warnings and notes, the reader's own included, are dropped.
    if (!out.errors.empty()) {
        std::string hint;
        // An image whose bytes all happen to be text is sniffed as words, so a .bin file of this
        // kind ends up with the reader of binary words; the hint names the extensions that avoid
        // this.
        if (extension == "bin" && format == InitFormat::MemBinary)
            hint = "; a raw binary image whose bytes are all text is read as one when named "
                   ".raw or .img";
        out.errors.push_back(source + ": read as " + out.format + " (" + why + ")" + hint);
        out.warnings.clear();
        out.notes.clear();
        return out;
    }
    // Goes in front of the reader's own warnings, as they depend on the format chosen here.
    if (!doubt.empty())
        out.warnings.insert(out.warnings.begin(), doubt);
    if (!note.empty())
        out.notes.insert(out.notes.begin(), note);
    return out;
}

} // namespace rsdp
