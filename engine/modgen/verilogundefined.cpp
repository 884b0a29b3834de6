/*
 * Builds, as strings, the Verilog that detects undefined reads in simulation: a parameter, a block
 * of declarations with a check at clka edges, and statements for the clkb read. The two checks
 * work as a pair through generated registers. Each edge stores its time and address with blocking
 * assignments, so whichever clock is processed second at one simulation time finds the overlap,
 * and it is counted once. Both checks paste in the same report text from reportStatements(). The
 * texts refer to each other's registers and functions and to names such as mem, read_data, RATIO
 * and RATIO_BITS, so a name changed in one must change in all.
 */
#include "modgen/undefinedreads.h"

namespace rsdp {

namespace {

// Clears the lowest 1 bit and looks for a rest: 1024 & 1023 is 0, while 1000 & 999 is 992. A value
// of 0 also passes. The generators take true to mean that no address lies beyond the depth, and
// then leave the bounds test out.
bool isPowerOfTwo(std::int64_t value) { return (value & (value - 1)) == 0; }

// A decimal literal of `bits` bits, so that comparisons with an address are
// of one width (Verilator warns of any other).
std::string sized(int bits, std::int64_t value)
{
    // sized(10, 1000) gives 10'd1000. The value has to fit the width, since Verilog would cut
    // 4'd16 to 0; depths are therefore written this way only when they are not a power of two.
    return std::to_string(bits) + "'d" + std::to_string(value);
}

// "[high:low]".
std::string bitRange(int high, int low)
{
    // With 12 address bits and 2 ratio bits, bitRange(11, 2) gives [11:2], the part of the narrow
    // port's address that selects a wide word.
    return "[" + std::to_string(high) + ":" + std::to_string(low) + "]";
}

// `text` with every line indented by `indent` more blanks.
std::string indentedBy(const std::string& text, std::size_t indent)
{
    std::string out;
    // Every line must end in "\n", the last included: without one, find() gives npos, end + 1
    // wraps to 0, and the loop would start over from the beginning of the text.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // The count end + 1 - start takes the "\n" along: for "a\nb\n" the first pass copies two
        // characters and the next starts at 2.
        out += std::string(indent, ' ') + text.substr(start, end + 1 - start);
        start = end + 1;
    }
    return out;
}

// The warnings of the undefined read just counted, as statements at
// indentation 0: `portB` is the port B address to name, `duringA` the port A
// address of a read during a write, `beyondA` that of a read beyond port B's
// depth (empty: none can be), `beyond` the condition of the latter. They are
// printed where the read is found, since Verilator shows other processes
// what a clocked process notes only later.
std::string reportStatements(const ModuleModel& model, const std::string& portB,
                             const std::string& duringA, const std::string& beyondA,
                             const std::string& beyond)
{
    // Pasted without parentheses into comparisons and calls, which works because + binds tighter
    // than == and && in Verilog. The caller must have raised one of the two counters before this
    // text runs, so that the sum is the number of the current read, from 1.
    const std::string count = "undefined_at_clka + undefined_at_clkb";
    const std::string during =
        "if (UNDEFINED_X)\n"
        "    $display(\"WARNING: %m: read during write at time %0t: port B address %0d is read "
        "as port A address %0d is written; the read register gets unknown bits\",\n"
        "             $realtime, " + portB + ", " + duringA + ");\n"
        "else\n"
        "    $display(\"WARNING: %m: read during write at time %0t: port B address %0d is read "
        "as port A address %0d is written; the read gets the word as it was before the "
        "write\",\n"
        "             $realtime, " + portB + ", " + duringA + ");\n";
    // undefined_listed() also tests UNDEFINED_WARNINGS, so with warnings off the counters still
    // rise but nothing is printed.
    std::string out = "if (undefined_listed(" + count + ")) begin\n";
    // An empty condition drops the branch for reads beyond the depth altogether, and beyondA is
    // then not used.
    if (beyond.empty()) {
        out += indentedBy(during, 4);
    } else {
        // The depth becomes part of the message text when the module is generated; only the time
        // and the addresses are arguments of $display.
        const std::string depth = std::to_string(model.portB.depth);
        out += "    if (" + beyond + ") begin\n"
               "        if (UNDEFINED_X)\n"
               "            $display(\"WARNING: %m: read beyond the depth at time %0t: port B "
               "address %0d is at or beyond port B's depth, " + depth + " (port A address %0d); "
               "the read register gets unknown bits\",\n"
               "                     $realtime, " + portB + ", " + beyondA + ");\n"
               "        else\n"
               "            $display(\"WARNING: %m: read beyond the depth at time %0t: port B "
               "address %0d is at or beyond port B's depth, " + depth + " (port A address %0d); "
               "the read gets zeros\",\n"
               "                     $realtime, " + portB + ", " + beyondA + ");\n"
               "    end else begin\n"
               + indentedBy(during, 8) +
               "    end\n";
    }
    // With a limit of 8, read 8 prints its own warning and then this notice, which announces 16,
    // 32 and 64; from then on only undefined_counted() lets a line through.
    out += "end\n"
           "if (UNDEFINED_WARNINGS && " + count + " == " + std::to_string(kUndefinedReadsListed)
           + ")\n"
           "    $display(\"WARNING: %m: further undefined reads are counted, and their count "
           "printed at "
           + std::to_string(2 * kUndefinedReadsListed) + ", "
           + std::to_string(4 * kUndefinedReadsListed) + ", "
           + std::to_string(8 * kUndefinedReadsListed) + ", ...\");\n"
           "if (undefined_counted(" + count + "))\n"
           "    $display(\"WARNING: %m: %0d undefined reads so far, the latest at time %0t\",\n"
           "             " + count + ", $realtime);\n";
    return out;
}

} // namespace

std::string verilogUndefinedReadsParameter()
{
    // The explicit range of 256 bits holds 32 characters of 8 bits. It gives the parameter one
    // width whatever string overrides it, and undefined_choice is declared with the same range to
    // take its value.
    return std::string("    // What simulation shows of a read that this module leaves undefined\n"
                       "    // (see the checks below): \"x_and_warning\", \"x_only\", "
                       "\"warning_only\"\n"
                       "    // or \"none\" (of at most 32 characters). Synthesis ignores it.\n"
                       "    parameter [8*32-1:0] ")
           + kUndefinedReadsName + " = \"" + kUndefinedReadsDefault + "\"\n";
}

std::string verilogUndefinedReadsChecks(const ModuleModel& model)
{
    const bool wideWrite = model.wide == WidePort::Write;
    const bool wideRead = model.wide == WidePort::Read;
    const int awa = model.portA.addressBits;
    const int awb = model.portB.addressBits;
    const int rb = model.ratioBits;
    const std::string listed = std::to_string(kUndefinedReadsListed);

    // The string is decoded once into two constants that the rest of the generated text tests:
    // UNDEFINED_X for the value loaded and UNDEFINED_WARNINGS for the printing. "none" leaves both
    // 0, as any unknown string does, so the initial block has to compare with "none" separately.
    // The SYNTHESIS guard and the lint_off opened here stay open until the end of this function's
    // text.
    std::string out =
        "\n"
        "    // Simulation only: the reads that this module leaves undefined, shown as\n"
        "    // UNDEFINED_READS chooses. Such a read is one at a clkb edge of a storage\n"
        "    // word that a clka edge writes at the same time, or one at or beyond port\n"
        "    // B's depth. With unknown bits (\"x_and_warning\", \"x_only\") it loads x into\n"
        "    // the bits of the read register that it concerns. Without them\n"
        "    // (\"warning_only\", \"none\", and always in Verilator, which has no unknown\n"
        "    // value) it gets the word as it was before the write, or zeros beyond the\n"
        "    // depth. The first " + listed + " print a warning each; later ones are counted, and\n"
        "    // their count printed at " + std::to_string(2 * kUndefinedReadsListed) + ", "
        + std::to_string(4 * kUndefinedReadsListed) + ", "
        + std::to_string(8 * kUndefinedReadsListed) + ", ...\n"
        "`ifndef SYNTHESIS\n"
        "    // The checks note what they see with blocking assignments, so that the\n"
        "    // other clock's check at the same time sees it at once.\n"
        "    // verilator lint_off BLKSEQ\n"
        "`ifdef VERILATOR\n"
        "    localparam UNDEFINED_X = 0;\n"
        "`else\n"
        "    localparam UNDEFINED_X = UNDEFINED_READS == \"x_and_warning\" || UNDEFINED_READS == "
        "\"x_only\";\n"
        "`endif\n"
        "    localparam UNDEFINED_WARNINGS =\n"
        "        UNDEFINED_READS == \"x_and_warning\" || UNDEFINED_READS == \"warning_only\";\n"
        "    reg [8*32-1:0] undefined_choice; // UNDEFINED_READS, for the message below\n"
        "    // Any other value stops the simulation with a failure: every simulator\n"
        "    // then exits with a non-zero status.\n"
        "    initial\n"
        "        if (!(UNDEFINED_WARNINGS || UNDEFINED_READS == \"x_only\" || UNDEFINED_READS == "
        "\"none\")) begin\n"
        "            undefined_choice = UNDEFINED_READS;\n"
        "            $fatal(1, \"%m: UNDEFINED_READS is \\\"%0s\\\"; it takes "
        "\\\"x_and_warning\\\", \\\"x_only\\\", \\\"warning_only\\\" or \\\"none\\\"\",\n"
        "                   undefined_choice);\n"
        "        end\n"
        "\n";
    // Pads the type to column 22 and the declaration to column 45, with at least one blank when a
    // text is longer. "    realtime" has 12 characters and gets 10 blanks.
    const auto declare = [&out](const std::string& type, const std::string& declaration,
                                const std::string& comment) {
        std::string line = "    " + type;
        line.append(line.size() < 22 ? 22 - line.size() : 1, ' ');
        line += declaration;
        line.append(line.size() < 45 ? 45 - line.size() : 1, ' ');
        out += line + "// " + comment + "\n";
    };
    // Simulation time is never negative, so -1.0 matches no edge until the first write is noted; a
    // start value of 0 would look like a write at time 0. read_at starts the same way.
    declare("realtime", "written_at = -1.0;", "the latest clka edge that wrote a word");
    declare("reg " + bitRange(awa - 1, 0), "written_address = " + sized(awa, 0) + ";",
            "its port A address");
    declare("reg [WIDTH_A-1:0]", "written_before = {WIDTH_A{1'b0}};",
            "that port A word before the write");
    declare("realtime", "read_at = -1.0;", "the latest clkb edge that loaded the read register");
    declare("reg " + bitRange(awb - 1, 0), "read_address = " + sized(awb, 0) + ";",
            "its port B address");
    // Any value but 0 counts as an undefined read; the value 2 selects the message for a read
    // beyond the depth.
    declare("integer", "read_found = 0;", "its undefined read: 1 during a write, 2 beyond");
    // Each counter is raised by one clock's check only, so the two processes do not write the same
    // variable; the reports use their sum.
    declare("integer", "undefined_at_clkb = 0;", "undefined reads found at clkb edges,");
    declare("integer", "undefined_at_clka = 0;", "and at clka edges (the read came first)");
    if (wideWrite)
        declare("integer", "read_k, write_k;", "a storage word of the wide port");
    // With a wide read port the clka check uses write_k only to place the unknown bits, which is
    // left out for Verilator, so the declaration has the same guard. With a wide write port the
    // loop that saves the old word needs it everywhere.
    if (wideRead) {
        declare("integer", "read_k;", "a storage word of the wide port");
        out += "`ifndef VERILATOR\n";
        declare("integer", "write_k;", "a storage word of the wide port");
        out += "`endif\n";
    }

    // The count test fires at powers of two above the limit: 16 & 15 is 0, but 24 & 23 is 16.
    // kUndefinedReadsListed must therefore stay a power of two; with 10, the texts would announce
    // 20 and 40 while the function fired at 16 and 32.
    out += "\n"
           "    // Whether undefined read number `count` prints its warning (the first " + listed + "\n"
           "    // do), and whether it prints the count so far (at " + std::to_string(2 * kUndefinedReadsListed) + ", "
           + std::to_string(4 * kUndefinedReadsListed) + ", " + std::to_string(8 * kUndefinedReadsListed) + ", ...).\n"
           "    function undefined_listed;\n"
           "        input integer count;\n"
           "        undefined_listed = UNDEFINED_WARNINGS && count <= " + listed + ";\n"
           "    endfunction\n"
           "    function undefined_counted;\n"
           "        input integer count;\n"
           "        undefined_counted = UNDEFINED_WARNINGS && count > " + listed + " && (count & (count - 1)) == 0;\n"
           "    endfunction\n";

    // The clka check: the read at this time came first, so the read register
    // holds the word before the write; the write is noted for a read that
    // comes after it.
    out += "\n"
           "    always @(posedge clka)\n"
           "        if (cea"
           + (isPowerOfTwo(model.portA.depth) ? std::string()
                                               : " && ada < " + sized(awa, model.portA.depth))
           + ") begin\n";
    std::string overlap, unknown;
    if (wideWrite) {
        // A wide write covers RATIO port B words, so the upper bits of the read address decide.
        // With 2 ratio bits, port B address 13 (binary 1101) lies in port A word 3. The word read
        // lies wholly inside the written one, so the whole register becomes unknown.
        overlap = "read_address" + bitRange(awb - 1, rb) + " == ada";
        unknown = "                    read_data <= {WIDTH_B{1'bx}};\n";
    } else if (wideRead) {
        // Here the write covers only one part of the word read. With 2 ratio bits, a write to port
        // A address 13 touches port B word 3, and the loop finds write_k = 1, so only the second
        // group of WIDTH_A bits becomes unknown.
        overlap = "ada" + bitRange(awa - 1, rb) + " == read_address";
        unknown = "                    for (write_k = 0; write_k < RATIO; write_k = write_k + 1)\n"
                  "                        if ({read_address, write_k[RATIO_BITS-1:0]} == ada)\n"
                  "                            read_data[write_k*WIDTH_A +: WIDTH_A] <= "
                  "{WIDTH_A{1'bx}};\n";
    } else {
        overlap = "ada == read_address";
        unknown = "                    read_data <= {WIDTH_B{1'bx}};\n";
    }
    // No condition for a depth is passed, since the clkb check alone reports reads beyond it.
    // Without UNDEFINED_X nothing is assigned here. The write is noted after the test and whether
    // or not it overlapped, for a clkb edge that is processed later at the same time.
    out += "            if (read_at == $realtime && " + overlap + ") begin\n"
           "                undefined_at_clka = undefined_at_clka + 1;\n"
           + indentedBy(reportStatements(model, "read_address", "ada", std::string(),
                                         std::string()),
                        16) +
           "`ifndef VERILATOR\n"
           "                if (UNDEFINED_X)\n"
           + unknown +
           "`endif\n"
           "            end\n"
           "            written_at = $realtime;\n"
           "            written_address = ada;\n";
    // Collects the old port A word from its storage words before the write changes them: with 2
    // ratio bits, address 3 takes mem[12] to mem[15], the lowest address in the lowest bits. In
    // the other cases one storage word is the whole port A word.
    if (wideWrite) {
        out += "            for (write_k = 0; write_k < RATIO; write_k = write_k + 1)\n"
               "                written_before[write_k*WIDTH_B +: WIDTH_B] =\n"
               "                    mem[{ada, write_k[RATIO_BITS-1:0]}];\n";
    } else {
        out += "            written_before = mem[ada];\n";
    }
    out += "        end\n";

    out += "    // verilator lint_on BLKSEQ\n"
           "`endif\n";
    return out;
}

std::string verilogUndefinedReadsOnRead(const ModuleModel& model)
{
    const bool wideWrite = model.wide == WidePort::Write;
    const bool wideRead = model.wide == WidePort::Read;
    const int awb = model.portB.addressBits;
    const bool beyond = !isPowerOfTwo(model.portB.depth);

    // The time and address are stored before the tests, for a clka edge processed later at this
    // time. read_found is cleared on each read, or an earlier find would be counted again.
    std::string out = "`ifndef SYNTHESIS\n"
                      "            // verilator lint_off BLKSEQ\n"
                      "            read_at = $realtime;\n"
                      "            read_address = adb;\n"
                      "            read_found = 0;\n";
    std::string during;
    // These nonblocking assignments follow the register's normal load in the same process, so they
    // win over it. Without unknown bits they take written_before rather than mem, so that the
    // value does not depend on whether the write has already reached the storage. For a write to
    // port A address 3 and a read of 13 with 2 ratio bits, read_k = 1 matches.
    if (wideWrite) {
        during = "for (read_k = 0; read_k < RATIO; read_k = read_k + 1)\n"
                 "    if (written_at == $realtime\n"
                 "            && {written_address, read_k[RATIO_BITS-1:0]} == adb) begin\n"
                 "        read_data <= UNDEFINED_X ? {WIDTH_B{1'bx}}\n"
                 "                                 : written_before[read_k*WIDTH_B +: WIDTH_B];\n"
                 "        read_found = 1;\n"
                 "    end\n";
    } else if (wideRead) {
        // Replaces only the group of bits that the write concerns; the other groups keep what the
        // normal load gave them. A read of 3 and a write to 13 with 2 ratio bits change group 1.
        during = "for (read_k = 0; read_k < RATIO; read_k = read_k + 1)\n"
                 "    if (written_at == $realtime\n"
                 "            && {adb, read_k[RATIO_BITS-1:0]} == written_address) begin\n"
                 "        read_data[read_k*WIDTH_A +: WIDTH_A] <=\n"
                 "            UNDEFINED_X ? {WIDTH_A{1'bx}} : written_before;\n"
                 "        read_found = 1;\n"
                 "    end\n";
    } else {
        during = "if (written_at == $realtime && adb == written_address) begin\n"
                 "    read_data <= UNDEFINED_X ? {WIDTH_B{1'bx}} : written_before;\n"
                 "    read_found = 1;\n"
                 "end\n";
    }
    // The depth is tested first, and the overlap only for addresses within it, so one read is
    // never counted as both. With a depth of 1000 and 10 address bits, addresses 1000 to 1023 take
    // the first branch.
    if (beyond) {
        out += "            if (adb >= " + sized(awb, model.portB.depth) + ") begin\n"
               "                read_data <= UNDEFINED_X ? {WIDTH_B{1'bx}} : {WIDTH_B{1'b0}};\n"
               "                read_found = 2;\n"
               "            end else begin\n"
               + indentedBy(during, 16) +
               "            end\n";
    } else {
        out += indentedBy(during, 12);
    }
    // A read during a write names written_address, the address noted at the clka edge. A read
    // beyond the depth needs no write at all, so its message shows the present value of ada
    // instead.
    out += "            if (read_found != 0) begin\n"
           "                undefined_at_clkb = undefined_at_clkb + 1;\n"
           + indentedBy(reportStatements(model, "adb", "written_address", "ada",
                                         beyond ? "read_found == 2" : std::string()),
                        16) +
           "            end\n"
           "            // verilator lint_on BLKSEQ\n"
           "`endif\n";
    return out;
}

} // namespace rsdp
