/*
 * Builds tables of malformed inputs for ipgen: rows of files, arguments and the errors expected
 * back. Nothing here runs the program; the four public functions return vectors of BadCase and
 * leave "{dir}" in paths and messages unexpanded. Most rows start from instanceText(), a valid
 * instance that edits spoil at one point, and go through a helper (instance, memoryFile, catalogue
 * or usage) that fills in the usual arguments and messages. The row then overrides single fields
 * where it differs. Expected texts quote line numbers, byte counts and sizes that follow from the
 * default instance, so a change to its keys or values shifts them.
 */
#include "badcases.h"

#include <QFile>

namespace {

// This must stay above kRegenerate, which copies it: objects in one source file are initialized in
// the order they are written. Both are built at program start, so the case functions should not be
// called from another file's static initializer.
const QString kInstance = QStringLiteral("{dir}/inst.ipc");
const QStringList kRegenerate = {QStringLiteral("regenerate"), QStringLiteral("--force"), kInstance};

// The dialog refuses an instance of another format version with its own box.
const char kNoVersion[] = "Error: This version of specified IP Config file is incompatible with "
                          "current IP Core Generator.\nerror: {dir}/inst.ipc: not regenerated: "
                          "the IP core RAM_SDP refused the instance file";
// The two endings belong to different stages: this one follows values refused before the dialog
// confirms anything, the next one a configuration the dialog or the generator turned down. They
// stand last in a row's messages because the messages are expected in order.
const char kUnreadable[] = "{dir}/inst.ipc: not regenerated: the dialog would not take";
const char kNotAccepted[] = "{dir}/inst.ipc: not regenerated: the dialog did not accept";
const char kProducts[] =
    "Error: The product (Address Depth * Data Width) of the port A and port B must be equal.";

// Every byte value, a few times over: no text format reads it.
QByteArray binaryJunk()
{
    QByteArray junk;
    for (int round = 0; round < 3; ++round)
        for (int b = 255; b >= 0; --b)
            junk.append(char(b));
    // The counter has to be a signed int: an unsigned one would never drop below zero and the
    // inner loop would not end.
    return junk;
}

// Bytes as a broken copy leaves them: a fixed pseudo-random sequence.
QByteArray randomBytes()
{
    QByteArray bytes;
    // A 32-bit xorshift generator. The state must not start at zero, since shifts and XOR would
    // keep it there, and it must be unsigned so that the right shift brings in zeros.
    quint32 x = 2463534242u;
    for (int i = 0; i < 512; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Just the low byte of the state is kept. The first step turns the seed into 0x2B1F4D63,
        // so the sequence starts with 0x63.
        bytes.append(char(x & 0xff));
    }
    return bytes;
}

// The text as an editor saves it in UTF-16 (little-endian), with or without
// its byte-order mark.
QByteArray utf16(const QByteArray& text, bool bom)
{
    // The length is given for the two raw bytes of the mark. Without the mark the text has to be
    // recognised by its content alone, which is why both forms have a row.
    QByteArray bytes = bom ? QByteArray("\xff\xfe", 2) : QByteArray();
    for (const QChar c : QString::fromUtf8(text)) {
        // The low byte goes first: '[' (U+005B) becomes 5B 00. A QChar is one 16-bit unit, so a
        // character beyond U+FFFF would come out as its two surrogates, as UTF-16 wants.
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray shippedCatalogue()
{
    // RSDP_SOURCE_DIR has to be defined by the build as a string literal, because it is joined to
    // the path at compile time.
    QFile f(QStringLiteral(RSDP_SOURCE_DIR "/package/rsdp.ipspec"));
    // A failed open gives a null array, which catalogue() takes to mean "write no catalogue". The
    // truncated-catalogue row therefore depends on this file being readable.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A row that regenerates "inst.ipc" with these edits.
BadCase instance(const QString& name, const QStringList& edits, const QStringList& messages)
{
    // Exit code 1 and Reach::Nothing come from BadCase's defaults. Callers that test another
    // command replace args afterwards, and inst.ipc then simply lies in the directory.
    BadCase c;
    c.name = name;
    c.files.insert(QStringLiteral("inst.ipc"), instanceText(edits));
    c.args = kRegenerate;
    c.messages = messages;
    return c;
}

// A row whose instance names the memory file m.mi, matched to port A
// (1024 x 8) or port B (256 x 32); the generator refuses the file.
BadCase memoryFile(const QString& name, const QByteArray& content, const QString& message,
                   char port = 'A')
{
    // The message passed in continues "{dir}/m.mi:" directly, so it starts with a line number ("2:
    // bad word ...") or, where no line is named, with a space. A port other than 'A' selects 66.
    BadCase c = instance(name,
                         {QStringLiteral("Config/MEM_FILE=m.mi"),
                          QStringLiteral("Config/DIMENSION_MATCH=%1").arg(port == 'A' ? 65 : 66)},
                         {QStringLiteral("{dir}/m.mi:") + message, kNotAccepted});
    c.files.insert(QStringLiteral("m.mi"), content);
    // The settings themselves are valid here and the fault is in the content of m.mi, so the
    // dialog accepts them and the instance file is written again before the refusal.
    c.reach = Reach::Generator;
    return c;
}

// A row whose plug-in directory holds the plug-in and this catalogue (none
// when `catalogue` is null).
BadCase catalogue(const QString& name, const QByteArray& text, const QString& message)
{
    BadCase c;
    c.name = name;
    c.files.insert(QStringLiteral("inst.ipc"), instanceText());
    // The test is for null, not for empty: QByteArray() leaves the file out, while an empty but
    // non-null array would still write a catalogue of zero bytes.
    if (!text.isNull())
        c.files.insert(QStringLiteral("plugins/rsdp.ipspec"), text);
    c.plugins = true;
    // The list is spelled out instead of extending kRegenerate because the plug-in directory is
    // given ahead of the instance file.
    c.args = QStringList{QStringLiteral("regenerate"), QStringLiteral("--force"),
                         QStringLiteral("--plugins"), QStringLiteral("{dir}/plugins"), kInstance};
    c.messages = QStringList{message, QStringLiteral("no IP core found in {dir}/plugins")};
    return c;
}

BadCase usage(const QString& name, const QStringList& args, const QString& message)
{
    // A wrong command line ends with exit code 2 and the hint to --help, where the other rows
    // expect 1. A valid inst.ipc is there all the same, so that the arguments are the one thing
    // wrong.
    BadCase c;
    c.name = name;
    c.files.insert(QStringLiteral("inst.ipc"), instanceText());
    c.args = args;
    c.messages = QStringList{message, QStringLiteral("Try 'ipgen --help'.")};
    c.exitCode = 2;
    return c;
}

} // namespace

QByteArray instanceText(const QStringList& edits)
{
    // QMap iterates in key order, so the text is sorted however the edits arrive. An added
    // MEM_FILE, for instance, lands between LANG and READ. Unedited, the text has 15 lines and 171
    // bytes: the group header and five keys, a blank line, then the second header and seven
    // options.
    QMap<QString, QString> general{{"file", "inst"},
                                   {"module", "inst"},
                                   {"target_device", "MX40-CS256-C6"},
                                   {"type", "RAM_SDP"},
                                   {"version", "3.0"}};
    QMap<QString, QString> options{{"DEPTH_A", "1024"}, {"DEPTH_B", "256"}, {"LANG", "0"},
                                   {"READ", "1"},       {"RESET_MODE", "true"},
                                   {"WIDTH_A", "8"},    {"WIDTH_B", "32"}};
    // The edit is taken by value because its markers are stripped as they are recognised. Edits
    // apply in list order, so the last one for a key wins.
    for (QString edit : edits) {
        // The minus sign is looked at before the group prefix, so an option is removed with
        // "-Config/KEY", not "Config/-KEY".
        const bool remove = edit.startsWith(QLatin1Char('-'));
        if (remove)
            edit.remove(0, 1);
        QMap<QString, QString>* map = &general;
        if (edit.startsWith(QLatin1String("Config/"))) {
            map = &options;
            // Seven is the length of "Config/"; the two must change together.
            edit.remove(0, 7);
        }
        // The first '=' splits the edit, so a value may hold more of them. An edit that removes
        // nothing must contain one: without it the index is -1, and the whole text would become
        // both key and value.
        const int equals = edit.indexOf(QLatin1Char('='));
        if (remove)
            map->remove(edit);
        else
            map->insert(edit.left(equals), edit.mid(equals + 1));
    }
    // Values are written without quoting or escaping. A caller who wants a special character in a
    // value has to pass it already escaped, as the rows with line breaks and quotes do.
    QByteArray text = "[General]\n";
    for (auto it = general.begin(); it != general.end(); ++it)
        text += (it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8();
    text += "\n[Config]\n";
    for (auto it = options.begin(); it != options.end(); ++it)
        text += (it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8();
    return text;
}

std::vector<BadCase> commandLineCases()
{
    // The first rows fail on the command line itself and come from usage(). The later ones are
    // well-formed commands that name something missing or unsuitable, so they come from instance()
    // with its exit code 1.
    std::vector<BadCase> rows;
    rows.push_back(usage("unknown command", {"frob"}, "ipgen: unknown command 'frob'"));
    rows.push_back(usage("regenerate without a file", {"regenerate"},
                         "ipgen: 'regenerate' needs the instance files (FILE.ipc), or "
                         "--project FILE --all"));
    rows.push_back(usage("unknown option", {"regenerate", kInstance, "--bogus"},
                         "ipgen: Unknown option 'bogus'."));
    rows.push_back(usage("option without its value", {"regenerate", kInstance, "--plugins"},
                         "ipgen: Missing value after '--plugins'."));
    rows.push_back(usage("option of another command", {"list", "--force"},
                         "ipgen: --force belongs to 'create', 'regenerate', 'testbench' and 'verify' only"));

    // The variable c is reused down the function. Each instance() call replaces it whole, so files
    // or flags set for one row do not leak into the next; setting fields without such a call first
    // would carry them over.
    BadCase c = instance("missing instance file", {}, {"{dir}/none.ipc: no such file"});
    c.args = QStringList{"regenerate", "--force", "{dir}/none.ipc"};
    rows.push_back(c);

    c = instance("directory as instance file", {}, {"{dir}/sub: not a readable file"});
    // A row can only list files, so a directory is made by placing a file below it. The same trick
    // gives the directories inst.v, m.mi and rsdp.ipspec in later rows.
    c.files.insert("sub/keep", "kept");
    c.args = QStringList{"regenerate", "--force", "{dir}/sub"};
    rows.push_back(c);

    c = instance("line break in the instance path", {},
                 {"Error: The file name contains a control character.",
                  "{dir}/in\nst.ipc: not regenerated"});
    // The default inst.ipc is dropped so that the oddly named file is the only instance in the
    // directory.
    c.files.clear();
    c.files.insert("in\nst.ipc", instanceText({"-file"})); // the file name comes from the path
    c.args = QStringList{"regenerate", "--force", "{dir}/in\nst.ipc"};
    rows.push_back(c);

    c = instance("missing plug-in directory", {},
                 {"{dir}/nowhere: the plug-in directory does not exist"});
    c.args = QStringList{"regenerate", "--force", "--plugins", "{dir}/nowhere", kInstance};
    rows.push_back(c);

    c = instance("project in a missing directory", {},
                 {"{dir}/missing/design.ipproj: cannot open the project"});
    c.args = QStringList{"regenerate", "--force", "--project", "{dir}/missing/design.ipproj",
                         kInstance};
    rows.push_back(c);

    c = instance("core that is not loaded", {}, {"no IP core 'FIFO' is loaded (loaded: RAM_SDP)"});
    c.args = QStringList{"regenerate", "--force", "--core", "FIFO", kInstance};
    rows.push_back(c);

    c = instance("unknown device for create", {}, {"--device NOPE: not in the device catalogue"});
    c.args = QStringList{"create", "--dir", "{dir}", "--device", "NOPE"};
    rows.push_back(c);

    c = instance("output directory for create is a file", {},
                 {"--dir {dir}/inst.ipc: not a directory"});
    // The path given for --dir exists, because instance() always writes inst.ipc, but as a file.
    // That separates this row from one with a missing directory.
    c.args = QStringList{"create", "--dir", kInstance, "--device", "MX40-CS256-C6"};
    rows.push_back(c);

    // The instance file's name fits, the template's does not: nothing is written.
    const QString longName(242, QLatin1Char('a'));
    // With 242 letters, "_tmp.vhd" makes 250 bytes and the 7-byte temporary suffix 257, over the
    // usual limit of 255 for one name. The instance file needs 242 + 4 = 246, or 253 with such a
    // suffix, and fits. A shorter or longer name would miss the case or change the numbers in the
    // message.
    c = instance("file name too long for one of the outputs", {},
                 {"_tmp.vhd\": the file name is too long: 250 bytes, 257 with the suffix of its "
                  "temporary file"});
    c.args = QStringList{"create", "--dir", "{dir}", "--device", "MX40-CS256-C6", "--name",
                         longName, "--language", "vhdl"};
    rows.push_back(c);
    return rows;
}

std::vector<BadCase> instanceFileCases()
{
    std::vector<BadCase> rows;
    // What is wrong with a file that is no instance file at all is said
    // first, in its own words, before the core's dialog reads it.
    const struct {
        // The order of this table matters: the verify and testbench rows below take entry 1 by its
        // index, both content and message.
        const char* name;
        QByteArray content;
        const char* message;
    } notInstances[] = {
        {"empty instance file", QByteArray(),
         "{dir}/inst.ipc: the file is empty (0 bytes), not an instance file; it holds no "
         "\"version\" line and no settings"},
        {"truncated instance file", instanceText().left(60),
         "{dir}/inst.ipc: the file ends after line 4, before its \"version\" line and its "
         "[Config] group: it is cut short (truncated), or no instance file; restore it whole, "
         "or write the instance again with 'ipgen create'"},
        {"instance file cut inside a line", instanceText().left(50),
         "{dir}/inst.ipc: the file ends inside line 4, before its \"version\" line and its "
         "[Config] group: it is cut short (truncated), or no instance file; restore it whole, "
         "or write the instance again with 'ipgen create'"},
        {"binary junk as instance file", binaryJunk(),
         "{dir}/inst.ipc: not a text file (line 1 holds bytes that are not UTF-8); an instance "
         "file is INI text in UTF-8"},
        {"random bytes as instance file", randomBytes(),
         "{dir}/inst.ipc: not a text file (line 1 holds bytes that are not UTF-8); an instance "
         "file is INI text in UTF-8"},
        {"control character in an instance file", instanceText() + "\x01\n",
         "{dir}/inst.ipc: not a text file (line 16 holds the control character 0x01); an "
         "instance file is INI text in UTF-8"},
        {"UTF-16 instance file", utf16(instanceText(), true),
         "{dir}/inst.ipc: the file is UTF-16 text; an instance file is UTF-8 text (INI): save "
         "it as UTF-8 (for example iconv -f UTF-16 -t UTF-8)"},
        {"UTF-16 instance file without a BOM", utf16(instanceText(), false),
         "{dir}/inst.ipc: the file is UTF-16 text; an instance file is UTF-8 text (INI): save "
         "it as UTF-8 (for example iconv -f UTF-16 -t UTF-8)"},
        {"instance file without a version line", instanceText({"-version"}),
         "{dir}/inst.ipc: the file has no \"version\" line (version=3.0 at its top, before any "
         "[group]); it is not an instance file of this format"},
    };
    BadCase c;
    for (const auto& n : notInstances) {
        c = instance(n.name, {}, {QString::fromUtf8(n.message)});
        // This overwrites the valid text that instance() stored under the same key.
        c.files.insert("inst.ipc", n.content);
        // Being among the messages is not enough here: the explanation has to come first, ahead of
        // anything the dialog might add.
        c.firstMessage = true;
        rows.push_back(c);
    }
    // The commands that check an instance against its files say the same,
    // once: a file cut short among its options is missing a value, and what
    // the dialog would make of the default in its place (its widths no longer
    // matching the depths) is not said besides.
    const QByteArray whole = instanceText();
    // WIDTH_B is the last key and starts at byte 160, so 161 bytes remain: all the other settings
    // and a lone "W". The version line and the [Config] group are intact, hence the row expects
    // the missing option to be named and not a truncated file.
    const QByteArray cutInOptions = whole.left(whole.indexOf("WIDTH_B=") + 1);
    for (const char* command : {"verify", "testbench"}) {
        c = instance(QStringLiteral("truncated instance file, %1").arg(command), {},
                     {QString::fromUtf8(notInstances[1].message)});
        c.files.insert("inst.ipc", notInstances[1].content);
        c.args = QStringList{QString::fromLatin1(command), kInstance};
        c.firstMessage = true;
        rows.push_back(c);
        c = instance(QStringLiteral("instance file cut among its options, %1").arg(command), {},
                     {QStringLiteral("{dir}/inst.ipc: WIDTH_B: missing; the dialog would read 1")});
        c.files.insert("inst.ipc", cutInOptions);
        c.args = QStringList{QString::fromLatin1(command), kInstance};
        c.firstMessage = true;
        rows.push_back(c);
    }
    // The next row shows that the version is compared whole: "3.0.1" is refused although it begins
    // with the accepted "3.0".
    rows.push_back(instance("other format version", {"version=2.0"}, {kNoVersion}));
    rows.push_back(instance("format version with more", {"version=3.0.1"}, {kNoVersion}));

    // Values that are not whole numbers in the spin boxes' range are refused
    // before the dialog confirms anything, with what it would have read.
    rows.push_back(instance("depth not a number", {"Config/DEPTH_A=abc"},
                            {"{dir}/inst.ipc: DEPTH_A=abc: not a whole decimal number; the "
                             "dialog would read 2",
                             kUnreadable}));
    // The number quoted is the low 32 bits of the value: 99999999999 - 23 * 4294967296 =
    // 1215752191.
    rows.push_back(instance("depth beyond int", {"Config/DEPTH_A=99999999999"},
                            {"{dir}/inst.ipc: DEPTH_A=99999999999: outside 2..2147483647; the "
                             "dialog would read 1215752191",
                             kUnreadable}));
    // Two bad values in one file are expected to give two messages, so checking must not stop at
    // the first.
    rows.push_back(instance("negative depth and width", {"Config/DEPTH_A=-1024", "Config/WIDTH_A=-8"},
                            {"{dir}/inst.ipc: DEPTH_A=-1024: outside 2..2147483647",
                             "{dir}/inst.ipc: WIDTH_A=-8: outside 1..2147483647", kUnreadable}));
    // Port A now holds 1000 * 8 = 8000 bits against 256 * 32 = 8192 for port B.
    rows.push_back(instance("products differ", {"Config/DEPTH_A=1000"}, {kProducts, kNotAccepted}));
    // The products are equal, 768 * 4 = 256 * 12 = 3072, so that check passes and the ratio of 3
    // is what gets refused.
    rows.push_back(instance("width ratio not a power of two",
                            {"Config/DEPTH_A=768", "Config/WIDTH_A=4", "Config/WIDTH_B=12"},
                            {"Error: The ratio of two ports' Data Width must be a power of 2.",
                             kNotAccepted}));
    // Again the products agree (8192 * 1 = 128 * 64) and the ratio, 64, is a power of two, which
    // leaves the upper limit as the one rule broken.
    rows.push_back(instance("width ratio beyond 32",
                            {"Config/DEPTH_A=8192", "Config/WIDTH_A=1", "Config/DEPTH_B=128",
                             "Config/WIDTH_B=64"},
                            {"Error: The ratio of two ports' Data Width cannot be greater than 32.",
                             kNotAccepted}));
    // Both ports are alike, so products and ratio are in order and the size alone is refused. The
    // 2147483647 * 32 = 68719476704 bits do not fit in 32 bits; a product that wrapped would give
    // another block count.
    rows.push_back(instance("largest depths and widths",
                            {"Config/DEPTH_A=2147483647", "Config/DEPTH_B=2147483647",
                             "Config/WIDTH_A=32", "Config/WIDTH_B=32"},
                            {"Error: The memory needs 4194304 rSDP blocks; MX40 has 40.",
                             kNotAccepted}));

    rows.push_back(instance("unknown device", {"target_device=NOPE"},
                            {"{dir}/inst.ipc: target_device \"NOPE\" is not in the device catalogue",
                             "Error: Unknown device \"NOPE\"", kNotAccepted}));
    rows.push_back(instance("no device", {"-target_device"},
                            {"{dir}/inst.ipc: no \"target_device\" given", kNotAccepted}));
    rows.push_back(instance("unknown core type", {"type=FIFO"},
                            {"{dir}/inst.ipc: type 'FIFO' names no loaded IP core"}));

    rows.push_back(instance("file name with ..", {"file=../inst"},
                            {"The file name \"../inst\" contains \"..\".", kNotAccepted}));
    rows.push_back(instance("file name with a separator", {"file=sub/inst"},
                            {"Error: The file name \"sub/inst\" contains a path separator",
                             kNotAccepted}));
    // The file holds a backslash and an 'n' inside quotes, which QSettings turns into a line break
    // on reading. The instance text itself keeps its line structure.
    rows.push_back(instance("file name with a line break", {"file=\"in\\nst\""},
                            {"Error: The file name contains a control character.", kNotAccepted}));
    rows.push_back(instance("module name a Verilog reserved word", {"module=module"},
                            {"Error: The module name \"module\" cannot be used in Verilog.",
                             "\"module\" is a reserved word of Verilog", kNotAccepted}));
    // LANG=1 is needed: the default 0 has names checked against Verilog, where "entity" is not
    // reserved.
    rows.push_back(instance("module name a VHDL reserved word", {"module=entity", "Config/LANG=1"},
                            {"Error: The module name \"entity\" cannot be used in VHDL.",
                             "\"entity\" is a reserved word of VHDL", kNotAccepted}));
    rows.push_back(instance("module name with a quote", {"module=\"in\\\"st\""},
                            {"Error: The module name \"in\"st\" cannot be used in Verilog.",
                             kNotAccepted}));
    rows.push_back(instance("module name with a line break", {"module=\"in\\nst\""},
                            {"Error: The module name contains a control character; it cannot be "
                             "used in Verilog.",
                             kNotAccepted}));
    // The escape \x0 ends at the 's', which is no hexadecimal digit, so the name read is "in", a
    // NUL and "st".
    rows.push_back(instance("module name with a NUL", {"module=\"in\\x0st\""},
                            {"Error: The module name contains a control character; it cannot be "
                             "used in Verilog.",
                             kNotAccepted}));

    c = instance("unwritable output directory", {},
                 {"Error: The output directory \"{dir}\" cannot be written.", kNotAccepted});
    // Both settings go together, since a run as root would write into a read-only directory
    // regardless of its mode.
    c.asOtherUser = true;
    c.readOnlyDir = ".";
    rows.push_back(c);

    c = instance("module file blocked by a directory", {},
                 {"{dir}/inst.v: cannot write the file", kNotAccepted});
    c.files.insert("inst.v/keep", "kept");
    // The settings are valid and the failure comes when the module file is written, so the
    // instance file has already been rewritten by then.
    c.reach = Reach::Generator;
    rows.push_back(c);

    // The value holds an escaped line break, and the message is expected to show it escaped again,
    // which keeps the error on one line.
    c = instance("memory file path with a line break",
                 {"Config/MEM_FILE=m\\nx.mi", "Config/DIMENSION_MATCH=65"},
                 {"Error: Memory Initialization File (MEM_FILE) \"m\\nx.mi\": {dir}/m\\nx.mi does not "
                  "exist; a relative path is taken against the output directory {dir}.",
                  kNotAccepted});
    rows.push_back(c);
    c = instance("missing memory file", {"Config/MEM_FILE=none.mi", "Config/DIMENSION_MATCH=65"},
                 {"Error: Memory Initialization File (MEM_FILE) \"none.mi\": {dir}/none.mi does "
                  "not exist; a relative path is taken against the output directory {dir}.",
                  kNotAccepted});
    rows.push_back(c);
    // The relative path leaves the row's directory, so the message uses {parent}, the directory
    // above {dir}.
    c = instance("memory file outside, through ..",
                 {"Config/MEM_FILE=../none.mi", "Config/DIMENSION_MATCH=65"},
                 {"Error: Memory Initialization File (MEM_FILE) \"../none.mi\": {parent}/none.mi "
                  "does not exist; a relative path is taken against the output directory {dir}.",
                  kNotAccepted});
    rows.push_back(c);
    c = instance("memory file a directory", {"Config/MEM_FILE=m.mi", "Config/DIMENSION_MATCH=65"},
                 {"Error: Memory Initialization File (MEM_FILE) \"m.mi\": {dir}/m.mi is a "
                  "directory, not a file; a relative path is taken against the output directory "
                  "{dir}.",
                  kNotAccepted});
    c.files.insert("m.mi/keep", "kept");
    rows.push_back(c);
    return rows;
}

std::vector<BadCase> memoryFileCases()
{
    std::vector<BadCase> rows;
    // Contents given as plain literals end at their first NUL. Line numbers in the messages count
    // from 1 and include directives and address lines.
    rows.push_back(memoryFile("bad binary digit", "0101\n01x1\n",
                              "2: bad word \"01x1\": 'x' is not a binary digit"));
    rows.push_back(memoryFile("bad hexadecimal digit", "#format=hex\n3a\n1g\n",
                              "3: bad word \"1g\": 'g' is not a hexadecimal digit"));
    rows.push_back(memoryFile("binary junk", QByteArray("01\n\x00\x01\xff\n", 7),
                              "2: bad word \"\\x00\\x01\\xFF\": '\\x00' is not a binary digit"));
    rows.push_back(memoryFile("misplaced underscore", "_1\n",
                              "1: bad word \"_1\": \"_\" is allowed only between digits"));
    rows.push_back(memoryFile("negative word", "-1\n", "1: bad word \"-1\": '-' is not a binary digit"));
    rows.push_back(memoryFile("more words than the depth", QByteArray("1\n").repeated(1025),
                              "1025: this word would be at address @400 (1024), at or beyond the "
                              "depth of port A, 1024"));
    rows.push_back(memoryFile("word wider than the port", "111111111\n",
                              "1: the word \"111111111\" needs 9 bits; port A words are 8 bits wide"));
    rows.push_back(memoryFile("depth differs", "#depth=512\n",
                              "1: #depth=512 differs from the depth of port A, 1024"));
    // Port B is required for this row: 8 is the width of port A, so the directive would agree with
    // it and nothing would be refused.
    rows.push_back(memoryFile("width differs from port B", "#width=8\n",
                              "1: #width=8 differs from the width of port B, 32", 'B'));
    rows.push_back(memoryFile("huge depth directive", "#depth=99999999999999999999\n",
                              "1: #depth must be a whole decimal number, got \"99999999999999999999\""));
    rows.push_back(memoryFile("negative width directive", "#width=-8\n",
                              "1: #width must be a whole decimal number, got \"-8\""));
    rows.push_back(memoryFile("unknown format", "#format=oct\n",
                              "1: #format must be \"bin\" or \"hex\", got \"oct\""));
    rows.push_back(memoryFile("address beyond the depth", "@400\n1\n",
                              "1: the address @400 (1024) is at or beyond the depth of port A, 1024"));
    // Twenty hexadecimal digits are 80 bits. The message repeats the address as written and gives
    // no decimal value, unlike the row above.
    rows.push_back(memoryFile("address beyond 64 bits", "@ffffffffffffffffffff\n1\n",
                              "1: the address \"@ffffffffffffffffffff\" is at or beyond the depth "
                              "of port A, 1024"));
    rows.push_back(memoryFile("address not hexadecimal", "@12g\n",
                              "1: the address \"@12g\" must be \"@\" followed by hexadecimal digits"));
    rows.push_back(memoryFile("address given twice", "@3\n1\n@3\n0\n",
                              "4: the address @3 was already given a word on line 2"));
    rows.push_back(memoryFile("directive after data", "1\n#format=hex\n",
                              "2: \"#format=hex\" comes after the first data word (line 1)"));
    rows.push_back(memoryFile("C prefix", "0x1\n",
                              "1: bad word \"0x1\": \"0x\" is the prefix of C and Python "
                              "hexadecimal numbers, which this file does not take: its words are "
                              "binary digits"));
    // The literal is split because "\xfe1" would be read as a single hexadecimal escape. The size
    // of 6 keeps the NUL bytes. No line number applies, so the message begins with a space.
    rows.push_back(memoryFile("UTF-16 text", QByteArray("\xff\xfe" "1\0\n\0", 6),
                              " the file is UTF-16 text (it starts with the UTF-16 byte-order "
                              "mark FF FE), as PowerShell and some Windows editors save text; "
                              "save it as UTF-8 or ASCII"));
    // Read in the format of its content, and the messages say which.
    BadCase hex = memoryFile("Intel HEX with a bad checksum", ":0100000001FF\n:00000001FF\n",
                             "1: the record \":0100000001FF\" has the checksum FF; its bytes "
                             "give FE");
    // The note goes to index 1, between the record error and the closing refusal, as messages are
    // matched in order. The checksum FE follows from the record: its bytes 01 00 00 00 01 add up
    // to 2, and 100 - 02 = FE in hexadecimal.
    hex.messages.insert(1, QStringLiteral("{dir}/m.mi: read as Intel HEX (by its content: its "
                                          "first record starts with \":\")"));
    rows.push_back(hex);
    return rows;
}

std::vector<BadCase> catalogueCases()
{
    std::vector<BadCase> rows;
    // The same path is built in catalogue() as "plugins/rsdp.ipspec" under the row's directory;
    // the two must agree.
    const QString file = QStringLiteral("{dir}/plugins/rsdp.ipspec");
    rows.push_back(catalogue("no catalogue beside the plug-in", QByteArray(),
                             file + ": cannot read the catalogue"));
    rows.push_back(catalogue("catalogue a directory", QByteArray(), file + ": cannot read the catalogue"));
    // The row was made with a null catalogue so that no plain file takes the name needed for the
    // directory. back() means the row just added, so this line has to follow its push_back
    // directly.
    rows.back().files.insert("plugins/rsdp.ipspec/keep", "kept");
    // The expected text stops at "offset", which leaves the exact position of the parse error
    // open. The shipped catalogue can thus change without breaking the row, as long as its first
    // 100 bytes are not complete JSON.
    rows.push_back(catalogue("truncated catalogue", shippedCatalogue().left(100), file + ": offset"));
    rows.push_back(catalogue("binary junk as catalogue", binaryJunk(), file + ": offset"));
    rows.push_back(catalogue("catalogue not an object", "[1, 2]",
                             file + ": offset 0: the catalogue must be a JSON object"));
    // From here on the JSON is well formed and one field is wrong, so the errors name the field
    // instead of a file offset. The other fields are filled in properly, so that none of them can
    // be reported in its place.
    rows.push_back(catalogue("catalogue without identifier",
                             "{\"ipcore\": {\"name\": \"rSDP\", \"category\": [\"Memory\"]}}",
                             "IP catalogue: \"ipcore.id\" is missing or empty"));
    rows.push_back(catalogue("identifier a list",
                             "{\"ipcore\": {\"id\": [\"RAM_SDP\"], \"name\": \"rSDP\", "
                             "\"category\": [\"Memory\"]}}",
                             "IP catalogue: \"ipcore.id\" must be a text, not a list"));
    rows.push_back(catalogue("name a list",
                             "{\"ipcore\": {\"id\": \"RAM_SDP\", \"name\": [\"rSDP\"], "
                             "\"category\": [\"Memory\"]}}",
                             "IP catalogue: \"ipcore.name\" must be a text, not a list"));
    rows.push_back(catalogue("empty category",
                             "{\"ipcore\": {\"id\": \"RAM_SDP\", \"name\": \"rSDP\", \"category\": []}}",
                             "IP catalogue: \"ipcore.category\" is missing or empty"));
    return rows;
}
