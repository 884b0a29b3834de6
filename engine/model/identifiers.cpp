/*
 * Decides whether a name can serve as an identifier in Verilog or VHDL and, if it can't, says in
 * words which rule it breaks. identifierProblem() turns away the empty name, then hands over to
 * one checker per language, which tests rule after rule and returns the message for the first that
 * fails; an empty string means that the name passed. The reserved words lie in two sorted constant
 * tables, which contains() searches by halves. No state is kept between calls.
 */
#include "model/identifiers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace rsdp {

namespace {

// Reserved words of Verilog-2005 (IEEE 1364-2005, which holds those of 1364-2001)
// and the further keywords of SystemVerilog (IEEE 1800-2017), since the
// generated module is often read by SystemVerilog tools. Sorted.
constexpr std::array<std::string_view, 248> kVerilogKeywords = {
    "accept_on", "alias", "always", "always_comb", "always_ff", "always_latch", "and",
    "assert", "assign", "assume", "automatic", "before", "begin", "bind", "bins", "binsof",
    "bit", "break", "buf", "bufif0", "bufif1", "byte", "case", "casex", "casez", "cell",
    "chandle", "checker", "class", "clocking", "cmos", "config", "const", "constraint",
    "context", "continue", "cover", "covergroup", "coverpoint", "cross", "deassign",
    "default", "defparam", "design", "disable", "dist", "do", "edge", "else", "end",
    "endcase", "endchecker", "endclass", "endclocking", "endconfig", "endfunction",
    "endgenerate", "endgroup", "endinterface", "endmodule", "endpackage", "endprimitive",
    "endprogram", "endproperty", "endsequence", "endspecify", "endtable", "endtask", "enum",
    "event", "eventually", "expect", "export", "extends", "extern", "final", "first_match",
    "for", "force", "foreach", "forever", "fork", "forkjoin", "function", "generate",
    "genvar", "global", "highz0", "highz1", "if", "iff", "ifnone", "ignore_bins",
    "illegal_bins", "implements", "implies", "import", "incdir", "include", "initial",
    "inout", "input", "inside", "instance", "int", "integer", "interconnect", "interface",
    "intersect", "join", "join_any", "join_none", "large", "let", "liblist", "library",
    "local", "localparam", "logic", "longint", "macromodule", "matches", "medium",
    "modport", "module", "nand", "negedge", "nettype", "new", "nexttime", "nmos", "nor",
    "noshowcancelled", "not", "notif0", "notif1", "null", "or", "output", "package",
    "packed", "parameter", "pmos", "posedge", "primitive", "priority", "program",
    "property", "protected", "pull0", "pull1", "pulldown", "pullup",
    "pulsestyle_ondetect", "pulsestyle_onevent", "pure", "rand", "randc", "randcase",
    "randsequence", "rcmos", "real", "realtime", "ref", "reg", "reject_on", "release",
    "repeat", "restrict", "return", "rnmos", "rpmos", "rtran", "rtranif0", "rtranif1",
    "s_always", "s_eventually", "s_nexttime", "s_until", "s_until_with", "scalared",
    "sequence", "shortint", "shortreal", "showcancelled", "signed", "small", "soft",
    "solve", "specify", "specparam", "static", "string", "strong", "strong0", "strong1",
    "struct", "super", "supply0", "supply1", "sync_accept_on", "sync_reject_on", "table",
    "tagged", "task", "this", "throughout", "time", "timeprecision", "timeunit", "tran",
    "tranif0", "tranif1", "tri", "tri0", "tri1", "triand", "trior", "trireg", "type",
    "typedef", "union", "unique", "unique0", "unsigned", "until", "until_with", "untyped",
    "use", "uwire", "var", "vectored", "virtual", "void", "wait", "wait_order", "wand",
    "weak", "weak0", "weak1", "while", "wildcard", "wire", "with", "within", "wor", "xnor",
    "xor",
};

// Reserved words of VHDL-93 and those that VHDL-2002 and VHDL-2008 added. Sorted,
// lower case (VHDL compares them without regard to case).
constexpr std::array<std::string_view, 115> kVhdlReservedWords = {
    "abs", "access", "after", "alias", "all", "and", "architecture", "array", "assert",
    "assume", "assume_guarantee", "attribute", "begin", "block", "body", "buffer", "bus",
    "case", "component", "configuration", "constant", "context", "cover", "default",
    "disconnect", "downto", "else", "elsif", "end", "entity", "exit", "fairness", "file",
    "for", "force", "function", "generate", "generic", "group", "guarded", "if", "impure",
    "in", "inertial", "inout", "is", "label", "library", "linkage", "literal", "loop",
    "map", "mod", "nand", "new", "next", "nor", "not", "null", "of", "on", "open", "or",
    "others", "out", "package", "parameter", "port", "postponed", "procedure", "process",
    "property", "protected", "pure", "range", "record", "register", "reject", "release",
    "rem", "report", "restrict", "restrict_guarantee", "return", "rol", "ror", "select",
    "sequence", "severity", "shared", "signal", "sla", "sll", "sra", "srl", "strong",
    "subtype", "then", "to", "transport", "type", "unaffected", "units", "until", "use",
    "variable", "vmode", "vprop", "vunit", "wait", "when", "while", "with", "xnor", "xor",
};

bool isAsciiLetter(char c)
{
    // Plain range tests don't depend on the locale as std::isalpha() does. A byte of 0x80 or above
    // falls in neither range, whether char is signed or not, so accented letters in UTF-8 are
    // refused.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The binary search below needs sorted tables; checked when compiling.
template <std::size_t N>
constexpr bool isStrictlySorted(const std::array<std::string_view, N>& table)
{
    // Each word must be less than its successor, so a word listed twice fails just as one out of
    // order does.
    for (std::size_t i = 1; i < N; ++i) {
        if (!(table[i - 1] < table[i]))
            return false;
    }
    return true;
}
// This also catches an array size that is too large: the spare entries at the end would be empty
// views, which sort before "xor". A size that is too small doesn't compile at all, so the count
// has to change with each word added or removed.
static_assert(isStrictlySorted(kVerilogKeywords), "Verilog keywords must be sorted");
static_assert(isStrictlySorted(kVhdlReservedWords), "VHDL reserved words must be sorted");

// Matches the exact spelling, upper and lower case being different, so a caller whose language
// ignores case must convert the word first.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& table, std::string_view word)
{
    return std::binary_search(table.begin(), table.end(), word);
}

// The name in double quotes for a message, a control byte (NUL, line break,
// ...) shown as "\xHH" so that the message stays one readable line.
std::string quoted(const std::string& name)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // The byte is compared as unsigned: as a negative char, each byte of a UTF-8 sequence
        // would count as less than 0x20 and be escaped. A line break, 0x0A, gives digits[0] and
        // digits[10], hence "\x0A".
        if (byte < 0x20 || byte == 0x7f)
            out += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        else
            out += c;
    }
    return out + "\"";
}

// Verilog lets tools limit identifiers to 1024 characters.
constexpr std::size_t kMaxVerilogLength = 1024;

// Needs a name that isn't empty, since front() is undefined on an empty string;
// identifierProblem() sees to that. The order of the tests decides which message a name with
// several faults gets.
std::string verilogProblem(const std::string& name)
{
    // Comes first, and its message leaves the name out, so no later message has to quote a name of
    // unbounded length. A name of 1024 characters still passes, one of 1025 doesn't.
    if (name.size() > kMaxVerilogLength)
        return "the name is longer than " + std::to_string(kMaxVerilogLength)
               + " characters, which Verilog tools need not accept";
    const char first = name.front();
    if (!isAsciiLetter(first) && first != '_')
        return quoted(name) + " must begin with a letter or \"_\"";
    for (char c : name) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_' && c != '$')
            return quoted(name) + " may hold only letters, digits, \"_\" and \"$\"";
    }
    // Verilog tells upper from lower case, so the name is looked up as it stands: "module" is
    // refused, "Module" passes.
    if (contains(kVerilogKeywords, name))
        return quoted(name) + " is a reserved word of Verilog or SystemVerilog";
    return {};
}

// Like verilogProblem() it relies on a name that isn't empty, but it sets no limit on the length.
// The underscore rules are stricter: VHDL allows one only between two letters or digits.
std::string vhdlProblem(const std::string& name)
{
    // This test also deals with a leading "_", so the later ones need to look only for a double
    // and a trailing one.
    if (!isAsciiLetter(name.front()))
        return quoted(name) + " must begin with a letter";
    for (char c : name) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_')
            return quoted(name) + " may hold only letters, digits and \"_\"";
    }
    // Every character is known to be legal by now; what is left is where the underscores stand.
    // "a__b" fails here, "a_" at the next test, and "a_b" passes both.
    if (name.find("__") != std::string::npos)
        return quoted(name) + " must not hold two \"_\" in a row";
    if (name.back() == '_')
        return quoted(name) + " must not end with \"_\"";
    // Only the copy is lowered, for the lookup: "Signal" is found as "signal", while the message
    // still quotes the name as the caller wrote it.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (contains(kVhdlReservedWords, lower))
        return quoted(name) + " is a reserved word of VHDL";
    return {};
}

} // namespace

std::string identifierProblem(const std::string& name, HdlLanguage language)
{
    // Must stay ahead of both checkers, which read the first character without looking at the
    // length.
    if (name.empty())
        return "the name is empty";
    return language == HdlLanguage::Verilog ? verilogProblem(name) : vhdlProblem(name);
}

} // namespace rsdp
