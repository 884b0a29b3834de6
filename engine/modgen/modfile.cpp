/*
 * Reads a mod file, a header line followed by "-key value" lines, into a ModFile or a list of
 * errors. Reader::read() splits the text and passes the first line to readHeader() and the others
 * to readArgument(), which finds the key and lets readValue() check and store the value. Errors
 * are collected, not thrown, so one run can report several bad lines. m_lineOf remembers where
 * each key stood; it serves to detect repeats and missing keys and to give line numbers in later
 * messages. Checks that combine several values run last, and only when nothing has failed before.
 */
#include "modgen/modfile.h"

#include "modgen/modulenames.h"
#include "modgen/textlines.h"

#include <array>
#include <cstdint>
#include <optional>

namespace rsdp {

namespace {

// The upper limit for depths and widths. The product of two such numbers stays below 2^62 and so
// fits a std::int64_t.
constexpr std::int64_t kMaxNumber = 2147483647;
constexpr std::string_view kHeaderMagic = "#RSDP-MOD";
constexpr std::string_view kHeaderVersion = "1.0";
constexpr const char* kHeaderPattern =
    "#RSDP-MOD 1.0 device=<id> family=<family> name=<device>";

// The values index kKeyNames and Reader::m_lineOf, so the order here must match that of kKeyNames.
// A new key needs its entry in both lists and a higher kKeyCount; a name left out would be a null
// pointer in the array.
enum class Key {
    ModName, FileName, Path, Type, FileType, Depth0, Depth1, Width0, Width1,
    ReadMode, ResetMode, InitFile, InitMatch, Revision
};
constexpr std::size_t kKeyCount = 14;

// The keys in the order that the host writes them.
constexpr std::array<const char*, kKeyCount> kKeyNames = {
    "-mod_name", "-file_name", "-path", "-type", "-file_type", "-depth_0", "-depth_1",
    "-width_0", "-width_1", "-read_mode", "-reset_mode", "-init_file", "-init_match",
    "-revision",
};

const char* keyName(Key key) { return kKeyNames[std::size_t(key)]; }

// A NUL or another control byte cannot stand in a file name that the
// generator writes or reads.
bool hasControlByte(std::string_view text)
{
    // The bytes are compared as unsigned char: as signed ones, those from 0x80 up would be
    // negative and count as control bytes, which would refuse any UTF-8 name with non-ASCII
    // letters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

std::string allKeyNames()
{
    std::string list;
    for (const char* name : kKeyNames)
        list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

// One value that may hold one of a few fixed words.
template <typename T, std::size_t N>
struct Choices {
    std::array<std::pair<std::string_view, T>, N> words;

    // The comparison is exact, case included: "Verilog" does not match "verilog".
    std::optional<T> find(std::string_view value) const
    {
        for (const auto& [word, meaning] : words)
            if (word == value)
                return meaning;
        return std::nullopt;
    }
    // Builds the list for messages. Two words give "verilog" or "vhdl", each in quotes; with
    // three, a comma would stand between the first two and "or" before the last.
    std::string list() const
    {
        std::string out;
        for (std::size_t i = 0; i < N; ++i)
            out += (i == 0 ? "\"" : i + 1 == N ? " or \"" : ", \"")
                   + std::string(words[i].first) + "\"";
        return out;
    }
};

const Choices<HdlLanguage, 2> kFileTypes{{{{"verilog", HdlLanguage::Verilog},
                                            {"vhdl", HdlLanguage::Vhdl}}}};
// The meaning is stored in the memory's `pipeline` flag, so "bypass" clears it and "pipeline" sets
// it.
const Choices<bool, 2> kReadModes{{{{"bypass", false}, {"pipeline", true}}}};
const Choices<ResetMode, 2> kResetModes{{{{"sync", ResetMode::Sync},
                                          {"async", ResetMode::Async}}}};
const Choices<InitMatch, 2> kInitMatches{{{{"port_A", InitMatch::PortA},
                                           {"port_B", InitMatch::PortB}}}};

class Reader {
public:
    explicit Reader(const std::string& source) : m_source(source) {}

    ModFileReading read(std::string_view text);

private:
    void readHeader(const TextLine& line);
    void readArgument(const TextLine& line);
    void readValue(Key key, std::string_view value, int line);
    void checkCompleteness();
    void checkSemantics();

    template <typename T, std::size_t N>
    void choose(const Choices<T, N>& choices, Key key, std::string_view value, int line,
                T& out);
    void number(Key key, std::string_view value, int line, std::int64_t min,
                std::int64_t& out);

    void fail(int line, const std::string& message)
    {
        m_errors.push_back(located(m_source, line, message));
    }
    // For errors that belong to no single line, such as a missing key.
    void failFile(const std::string& message) { m_errors.push_back(m_source + ": " + message); }

    // A reference, not a copy: the string must outlive the Reader. readModFile() keeps to this by
    // using its Reader within one call.
    const std::string& m_source;
    ModFile m_mod;
    std::vector<std::string> m_errors;
    std::array<int, kKeyCount> m_lineOf{}; // line of each key; 0: not seen
    bool m_valuesValid = true;             // every value seen so far was accepted
};

// A bad header does not end the reading; the arguments are still checked, so their errors appear
// in the same run. With any error the caller gets a default ModFile, never a half-filled one.
ModFileReading Reader::read(std::string_view text)
{
    const std::vector<TextLine> lines = splitLines(text);
    if (lines.empty()) {
        failFile("the file is empty; expected the header " + std::string(kHeaderPattern));
        return {ModFile{}, m_errors};
    }
    readHeader(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i)
        readArgument(lines[i]);
    checkCompleteness();
    if (m_errors.empty())
        checkSemantics();
    if (!m_errors.empty())
        return {ModFile{}, m_errors};
    m_mod.languageLine = m_lineOf[std::size_t(Key::FileType)];
    // Stays 0 when the file has no -init_file line.
    m_mod.initFileLine = m_lineOf[std::size_t(Key::InitFile)];
    return {m_mod, {}};
}

// Expects exactly five tokens in a fixed order, and stores the three fields only as far as they
// match.
void Reader::readHeader(const TextLine& line)
{
    const std::string expected =
        "expected the header " + std::string(kHeaderPattern) + ", got "
        + quotedForMessage(line.text);
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    // Splits at every single blank, so two blanks in a row give an empty token and the count of
    // five no longer holds. The "<=" lets a blank at the very end of the text count too: it leaves
    // `start` equal to the size, and one more empty token is added.
    while (start <= line.text.size()) {
        std::size_t end = line.text.find(' ', start);
        if (end == std::string_view::npos)
            end = line.text.size();
        tokens.push_back(line.text.substr(start, end - start));
        start = end + 1;
    }
    if (tokens.size() != 5 || tokens[0] != kHeaderMagic) {
        fail(line.number, expected);
        return;
    }
    // Checked only after the magic word and the token count, so a header with another version but
    // the same shape gets this more precise message.
    if (tokens[1] != kHeaderVersion) {
        fail(line.number, "mod file version " + quotedForMessage(tokens[1])
                              + " is not supported; this generator reads version "
                              + std::string(kHeaderVersion));
        return;
    }
    const std::array<std::pair<std::string_view, std::string*>, 3> fields = {{
        {"device=", &m_mod.deviceId},
        {"family=", &m_mod.family},
        {"name=", &m_mod.deviceName},
    }};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view token = tokens[i + 2];
        const std::string_view prefix = fields[i].first;
        // The second condition refuses a field without a value, such as "family=" alone.
        if (token.substr(0, prefix.size()) != prefix || token.size() == prefix.size()) {
            fail(line.number, expected);
            return;
        }
        *fields[i].second = std::string(token.substr(prefix.size()));
    }
}

void Reader::readArgument(const TextLine& line)
{
    if (line.text.empty()) {
        fail(line.number, "empty line; expected a line \"-key value\"");
        return;
    }
    // Without a blank, `blank` is npos and substr() takes the whole line as the key; the missing
    // value is reported further down, after the checks for an unknown or repeated key.
    const std::size_t blank = line.text.find(' ');
    const std::string_view keyText = line.text.substr(0, blank);
    int index = -1;
    for (std::size_t i = 0; i < kKeyCount; ++i)
        if (keyText == kKeyNames[i])
            index = int(i);
    if (index < 0) {
        // substr(0, 1) also works on an empty key, which a line starting with a blank gives;
        // front() would be undefined there.
        fail(line.number, (keyText.substr(0, 1) == "-" ? "unknown key " : "expected a key, got ")
                              + quotedForMessage(keyText) + "; the keys are " + allKeyNames());
        return;
    }
    const Key key = Key(index);
    if (m_lineOf[std::size_t(index)] != 0) {
        fail(line.number, std::string(keyName(key)) + " is repeated; it was given on line "
                              + std::to_string(m_lineOf[std::size_t(index)]));
        return;
    }
    // Recorded before the value is looked at, so a key with a bad value is not reported as missing
    // as well, and a second line for it still counts as a repeat.
    m_lineOf[std::size_t(index)] = line.number;
    if (blank == std::string_view::npos) {
        fail(line.number, std::string(keyName(key)) + " has no value");
        m_valuesValid = false;
        return;
    }
    // The value is all that follows the first blank, so it may contain blanks itself, as a path
    // can.
    readValue(key, line.text.substr(blank + 1), line.number);
}

// On an unknown word `out` keeps its old value and the error lists the accepted words.
template <typename T, std::size_t N>
void Reader::choose(const Choices<T, N>& choices, Key key, std::string_view value, int line,
                    T& out)
{
    if (const std::optional<T> meaning = choices.find(value)) {
        out = *meaning;
        return;
    }
    fail(line, std::string(keyName(key)) + " must be " + choices.list() + ", got "
                   + quotedForMessage(value));
    m_valuesValid = false;
}

// Text that parseDecimal() does not accept and a number below `min` give the same message, which
// states the whole range.
void Reader::number(Key key, std::string_view value, int line, std::int64_t min,
                    std::int64_t& out)
{
    const std::optional<std::int64_t> parsed = parseDecimal(value, kMaxNumber);
    if (parsed && *parsed >= min) {
        out = *parsed;
        return;
    }
    fail(line, std::string(keyName(key)) + " must be a whole decimal number from "
                   + std::to_string(min) + " to " + std::to_string(kMaxNumber) + ", got "
                   + quotedForMessage(value));
    m_valuesValid = false;
}

// Checks each value on its own; rules that involve other keys wait for checkSemantics(), because
// the lines may come in any order.
void Reader::readValue(Key key, std::string_view value, int line)
{
    const auto require = [&](bool ok, const std::string& what) {
        if (!ok) {
            fail(line, std::string(keyName(key)) + " " + what + ", got "
                           + quotedForMessage(value));
            m_valuesValid = false;
        }
        return ok;
    };
    switch (key) {
    case Key::ModName:
        // Stored unchecked: which names are allowed depends on the language, and the -file_type
        // line may still follow.
        m_mod.moduleName = std::string(value);
        break;
    case Key::FileName:
        if (require(!value.empty() && value.find_first_of("/\\") == std::string_view::npos
                        && value != "." && value != ".." && !hasControlByte(value),
                    "must be a file name without a directory or control character"))
            m_mod.fileName = std::string(value);
        break;
    case Key::Path:
        if (require(!value.empty() && value.back() == '/' && !hasControlByte(value),
                    "must be a directory ending with \"/\", without control characters"))
            m_mod.path = std::string(value);
        break;
    case Key::Type:
        // Only one value is accepted, so nothing is stored; the same holds for -revision.
        require(value == "RAM_SDP", "must be \"RAM_SDP\"");
        break;
    case Key::FileType:
        choose(kFileTypes, key, value, line, m_mod.language);
        break;
    case Key::Depth0:
        number(key, value, line, 2, m_mod.memory.depthA);
        break;
    case Key::Depth1:
        number(key, value, line, 2, m_mod.memory.depthB);
        break;
    case Key::Width0:
        number(key, value, line, 1, m_mod.memory.widthA);
        break;
    case Key::Width1:
        number(key, value, line, 1, m_mod.memory.widthB);
        break;
    case Key::ReadMode:
        choose(kReadModes, key, value, line, m_mod.memory.pipeline);
        break;
    case Key::ResetMode:
        choose(kResetModes, key, value, line, m_mod.resetMode);
        break;
    case Key::InitFile:
        if (require(!value.empty() && !hasControlByte(value),
                    "must name a file, without control characters"))
            m_mod.initFile = std::string(value);
        break;
    case Key::InitMatch:
        choose(kInitMatches, key, value, line, m_mod.initMatch);
        break;
    case Key::Revision:
        require(value == "true", "must be \"true\"");
        break;
    }
}

// The two init keys are optional but belong together: either both lines are given or neither. All
// other keys are required.
void Reader::checkCompleteness()
{
    const int initFileLine = m_lineOf[std::size_t(Key::InitFile)];
    const int initMatchLine = m_lineOf[std::size_t(Key::InitMatch)];
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const Key key = Key(i);
        if (m_lineOf[i] != 0 || key == Key::InitFile || key == Key::InitMatch)
            continue;
        failFile(std::string("the line ") + keyName(key) + " is missing");
    }
    if (initFileLine != 0 && initMatchLine == 0)
        failFile("the line -init_match is missing; -init_file on line "
                 + std::to_string(initFileLine) + " needs it");
    if (initMatchLine != 0 && initFileLine == 0)
        failFile("the line -init_file is missing; -init_match on line "
                 + std::to_string(initMatchLine) + " needs it");
}

void Reader::checkSemantics()
{
    if (!m_valuesValid)
        return;
    const std::string rules = checkSdpRules(m_mod.memory);
    if (!rules.empty()) {
        std::string lines;
        for (Key key : {Key::Depth0, Key::Depth1, Key::Width0, Key::Width1})
            lines += (lines.empty() ? "" : ", ") + std::to_string(m_lineOf[std::size_t(key)]);
        fail(m_lineOf[std::size_t(Key::Depth0)],
             "the depths and widths (lines " + lines + ") break the rSDP rules: " + rules);
    }
    // Runs even if the depths and widths failed, so both problems can be reported at once.
    const std::string name = moduleNameProblem(m_mod.moduleName, m_mod.language);
    if (!name.empty()) {
        fail(m_lineOf[std::size_t(Key::ModName)],
             std::string("-mod_name cannot name a ")
                 + (m_mod.language == HdlLanguage::Verilog ? "Verilog" : "VHDL")
                 + " module: " + name);
    }
}

} // namespace

ModFileReading readModFile(std::string_view text, const std::string& source)
{
    return Reader(source).read(text);
}

// The reverse of kFileTypes; the words here must stay the same as in that table.
const char* fileTypeName(HdlLanguage language)
{
    return language == HdlLanguage::Verilog ? "verilog" : "vhdl";
}

} // namespace rsdp
