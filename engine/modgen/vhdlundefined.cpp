/*
 * Builds pieces of VHDL text that make the simulation form of the storage report and model reads
 * whose result the module leaves undefined. The VHDL writer places the declarations in the process
 * ram and wraps its memory accesses with the on-write, on-read and beyond-depth statements. Those
 * statements share the process variables declared here: each port records the time and address of
 * its latest access, and the other port compares them with its own. A clka and a clkb edge at one
 * simulation time may run the process once or in successive delta cycles, so both orders are
 * covered. The pieces agree only through the VHDL names they use, so a renamed variable must
 * change in all of them.
 */
#include "modgen/undefinedreads.h"

namespace rsdp {

namespace {

// "(others => 'X')" or "(others => '0')", as UNDEFINED_X chooses, into `target`.
std::string unknownOr(const std::string& target, const std::string& otherwise)
{
    // UNDEFINED_X is a constant of the generated process, so both branches are always written and
    // the generic picks one when the simulation runs. The text starts at column zero, and the
    // caller indents it.
    return "if UNDEFINED_X then\n"
           "    " + target + " <= (others => 'X');\n"
           "else\n"
           "    " + target + " <= " + otherwise + ";\n"
           "end if;\n";
}

} // namespace

// The entity and the component declaration of the template both take this text, which keeps name,
// type and default of the generic the same in both. Each line gets the caller's indent, and the
// clause ends with its own semicolon, ready for the port clause after it.
std::string vhdlUndefinedReadsGeneric(const std::string& indent)
{
    return indent + "generic (\n"
           + indent + "    -- What simulation shows of a read that this module leaves undefined\n"
           + indent + "    -- (see the process ram): \"x_and_warning\", \"x_only\", \"warning_only\"\n"
           + indent + "    -- or \"none\". Synthesis ignores it.\n"
           + indent + "    " + kUndefinedReadsName + " : string := \"" + kUndefinedReadsDefault
           + "\"\n" + indent + ");\n";
}

// The text is already indented for the declarative part of the process ram. The procedure has to
// stand there, since it updates undefined_count and undefined_next, which are variables of that
// process. Both times start at -1 ns because now is never negative: with 0 ns, a first edge at
// time zero would match an access that never took place. UNDEFINED_KNOWN feeds the assertion that
// opens the process body and is false for a setting outside the four names.
std::string vhdlUndefinedReadsDeclarations(const ModuleModel& model)
{
    const std::string listed = std::to_string(kUndefinedReadsListed);
    // As the prefix of 'path_name, the entity's name gives the path of the instance, so warnings
    // from several instances can be told apart.
    const std::string name = model.name;
    // With a limit of 10, for example, reads 1 to 10 print a warning each, and read 10 also prints
    // the notice about counting, because that test is a separate if. Then undefined_next goes 20,
    // 40, 80, doubling at each count it prints. With warnings off, the procedure counts and
    // returns before any report.
    return
        "        -- The reads that this module leaves undefined, shown as UNDEFINED_READS\n"
        "        -- chooses. Such a read is one at a clkb edge of a storage word that a\n"
        "        -- clka edge writes at the same time, or one at or beyond port B's depth.\n"
        "        -- With unknown bits (\"x_and_warning\", \"x_only\") it loads 'X' into the\n"
        "        -- bits of the read register that it concerns. Without them\n"
        "        -- (\"warning_only\", \"none\") it gets the word as it was before the\n"
        "        -- write, or zeros beyond the depth. The first " + listed + " print a warning\n"
        "        -- each; later ones are counted, and their count printed at "
        + std::to_string(2 * kUndefinedReadsListed) + ", "
        + std::to_string(4 * kUndefinedReadsListed) + ", "
        + std::to_string(8 * kUndefinedReadsListed) + ", ...\n"
        "        constant UNDEFINED_X        : boolean :=\n"
        "            UNDEFINED_READS = \"x_and_warning\" or UNDEFINED_READS = \"x_only\";\n"
        "        constant UNDEFINED_WARNINGS : boolean :=\n"
        "            UNDEFINED_READS = \"x_and_warning\" or UNDEFINED_READS = \"warning_only\";\n"
        "        constant UNDEFINED_KNOWN    : boolean := UNDEFINED_X or UNDEFINED_WARNINGS\n"
        "            or UNDEFINED_READS = \"none\";\n"
        "        variable written_at      : time := -1 ns; -- the latest clka edge that wrote a word\n"
        "        variable written_address : natural := 0;  -- its port A address\n"
        "        variable written_before  : std_logic_vector(WIDTH_A - 1 downto 0)\n"
        "            := (others => '0');                   -- that port A word before the write\n"
        "        variable read_at         : time := -1 ns; -- the latest clkb edge that read\n"
        "        variable read_address    : natural := 0;  -- its port B address\n"
        "        variable undefined_count : natural := 0;  -- undefined reads so far\n"
        "        variable undefined_next  : natural := " + std::to_string(2 * kUndefinedReadsListed)
        + "; -- the count to print next\n"
        "        variable undefined_word  : natural;       -- a storage word of the wide port\n"
        "\n"
        "        -- yes when the condition holds, else no.\n"
        "        function choose(condition : boolean; yes, no : string) return string is\n"
        "        begin\n"
        "            if condition then\n"
        "                return yes;\n"
        "            end if;\n"
        "            return no;\n"
        "        end function choose;\n"
        "\n"
        "        -- Counts an undefined read of port B address b_address (`beyond`: at or\n"
        "        -- beyond the depth) and prints what UNDEFINED_READS asks for; a_address\n"
        "        -- is the port A address to name with it.\n"
        "        procedure undefined_read(b_address, a_address : natural; beyond : boolean) is\n"
        "        begin\n"
        "            undefined_count := undefined_count + 1;\n"
        "            if not UNDEFINED_WARNINGS then\n"
        "                return;\n"
        "            elsif undefined_count <= " + listed + " and beyond then\n"
        "                report " + name + "'path_name & \" read beyond the depth at time \"\n"
        "                       & time'image(now) & \": port B address \" & integer'image(b_address)\n"
        "                       & \" is at or beyond port B's depth, \" & integer'image(DEPTH_B)\n"
        "                       & \" (port A address \" & integer'image(a_address) & \"); \"\n"
        "                       & choose(UNDEFINED_X, \"the read register gets unknown bits\",\n"
        "                                \"the read gets zeros\")\n"
        "                    severity warning;\n"
        "            elsif undefined_count <= " + listed + " then\n"
        "                report " + name + "'path_name & \" read during write at time \"\n"
        "                       & time'image(now) & \": port B address \" & integer'image(b_address)\n"
        "                       & \" is read as port A address \" & integer'image(a_address)\n"
        "                       & \" is written; \"\n"
        "                       & choose(UNDEFINED_X, \"the read register gets unknown bits\",\n"
        "                                \"the read gets the word as it was before the write\")\n"
        "                    severity warning;\n"
        "            elsif undefined_count = undefined_next then\n"
        "                undefined_next := 2 * undefined_next;\n"
        "                report " + name + "'path_name & \" \" & integer'image(undefined_count)\n"
        "                       & \" undefined reads so far, the latest at time \" & time'image(now)\n"
        "                    severity warning;\n"
        "            end if;\n"
        "            if undefined_count = " + listed + " then\n"
        "                report " + name + "'path_name\n"
        "                       & \" further undefined reads are counted, and their count printed at "
        + std::to_string(2 * kUndefinedReadsListed) + ", "
        + std::to_string(4 * kUndefinedReadsListed) + ", "
        + std::to_string(8 * kUndefinedReadsListed) + ", ...\"\n"
        "                    severity warning;\n"
        "            end if;\n"
        "        end procedure undefined_read;\n";
}

// These statements must run before the write itself: they copy the old word out of mem, a variable
// that the write changes at once. The writer therefore puts them in front of the write, inside the
// same depth guard, so a write beyond the depth records nothing.
std::string vhdlUndefinedReadsOnWrite(const ModuleModel& model)
{
    const bool wideWrite = model.wide == WidePort::Write;
    const bool wideRead = model.wide == WidePort::Read;
    std::string overlap, unknown;
    // Addresses are compared in units of the wider port's words. With RATIO 4, a read of port B
    // address 13 overlaps a write of port A address 3, as 13 / 4 = 3, and the whole read register
    // is affected.
    if (wideWrite) {
        overlap = "read_address / RATIO = to_integer(unsigned(ada))";
        unknown = "read_data <= (others => 'X');\n";
    } else if (wideRead) {
        // Here only one part of the register is affected. With RATIO 4 and WIDTH_A 8, a write to
        // port A address 13 touches port B word 3 and sub-word 13 mod 4 = 1, so bits 15 downto 8
        // become 'X'.
        overlap = "to_integer(unsigned(ada)) / RATIO = read_address";
        unknown = "undefined_word := to_integer(unsigned(ada)) mod RATIO;\n"
                  "read_data((undefined_word + 1) * WIDTH_A - 1 downto undefined_word * WIDTH_A)\n"
                  "    <= (others => 'X');\n";
    } else {
        overlap = "to_integer(unsigned(ada)) = read_address";
        unknown = "read_data <= (others => 'X');\n";
    }
    // The extra eight blanks nest the lines inside the two ifs below. Every line of unknown must
    // end in a newline, since the loop steps from one to the next.
    std::string indentedUnknown;
    for (std::size_t start = 0; start < unknown.size();) {
        const std::size_t end = unknown.find('\n', start);
        indentedUnknown += "        " + unknown.substr(start, end + 1 - start);
        start = end + 1;
    }
    // No else branch is needed for UNDEFINED_X: the register already has the old word. The overlap
    // test uses read_at as left by an earlier run of the process, so a read handled later at this
    // time is caught by the on-read statements instead, and one collision is counted once.
    std::string out =
        "-- A read at this time came first: the read register holds the word\n"
        "-- before the write.\n"
        "if read_at = now and " + overlap + " then\n"
        "    undefined_read(read_address, to_integer(unsigned(ada)), false);\n"
        "    if UNDEFINED_X then\n" + indentedUnknown +
        "    end if;\n"
        "end if;\n"
        "written_at := now;\n"
        "written_address := to_integer(unsigned(ada));\n";
    // Storage words are port B wide here, so the old port A word is gathered from RATIO of them,
    // index 0 in the lowest bits.
    if (wideWrite) {
        out += "for i in 0 to RATIO - 1 loop\n"
               "    written_before((i + 1) * WIDTH_B - 1 downto i * WIDTH_B) :=\n"
               "        mem(to_integer(unsigned(ada) & to_unsigned(i, RATIO_BITS)));\n"
               "end loop;\n";
    } else {
        out += "written_before := mem(to_integer(unsigned(ada)));\n";
    }
    return out;
}

// These statements follow the normal load of read_data. Within one run of a process the last
// assignment to a signal bit wins, so they replace what was just read from the new contents;
// placed before the load, they would have no effect.
std::string vhdlUndefinedReadsOnRead(const ModuleModel& model)
{
    const bool wideWrite = model.wide == WidePort::Write;
    const bool wideRead = model.wide == WidePort::Read;
    std::string out = "-- A write at this time came first: the storage holds its word.\n";
    if (wideWrite) {
        // The slice picks the old word that was read: with RATIO 4 and WIDTH_B 8, port B address
        // 13 takes bits 15 downto 8 of written_before.
        out += "if written_at = now and to_integer(unsigned(adb)) / RATIO = written_address then\n"
               "    undefined_word := to_integer(unsigned(adb)) mod RATIO;\n"
               "    undefined_read(to_integer(unsigned(adb)), written_address, false);\n"
               "    if UNDEFINED_X then\n"
               "        read_data <= (others => 'X');\n"
               "    else\n"
               "        read_data <= written_before((undefined_word + 1) * WIDTH_B - 1\n"
               "                                    downto undefined_word * WIDTH_B);\n"
               "    end if;\n"
               "end if;\n";
    } else if (wideRead) {
        // Only the slice of the written storage word is replaced; the other sub-words keep the
        // values loaded from mem.
        out += "if written_at = now and written_address / RATIO = to_integer(unsigned(adb)) then\n"
               "    undefined_word := written_address mod RATIO;\n"
               "    undefined_read(to_integer(unsigned(adb)), written_address, false);\n"
               "    if UNDEFINED_X then\n"
               "        read_data((undefined_word + 1) * WIDTH_A - 1 downto undefined_word * WIDTH_A)\n"
               "            <= (others => 'X');\n"
               "    else\n"
               "        read_data((undefined_word + 1) * WIDTH_A - 1 downto undefined_word * WIDTH_A)\n"
               "            <= written_before;\n"
               "    end if;\n"
               "end if;\n";
    } else {
        out += "if written_at = now and to_integer(unsigned(adb)) = written_address then\n"
               "    undefined_read(to_integer(unsigned(adb)), written_address, false);\n"
               + std::string("    if UNDEFINED_X then\n"
                             "        read_data <= (others => 'X');\n"
                             "    else\n"
                             "        read_data <= written_before;\n"
                             "    end if;\n")
               + "end if;\n";
    }
    // Recorded for each read within the depth, overlapping or not, so that a clka edge in a later
    // delta cycle of the same time can find it.
    out += "read_at := now;\n"
           "read_address := to_integer(unsigned(adb));\n";
    return out;
}

// The text is the same for all port shapes, so the model is not used. It becomes the else branch
// of the read guard, which the writer emits only when port B's depth is not a power of two. It
// never indexes mem, where such an address could be out of range, and it leaves read_at alone.
std::string vhdlUndefinedReadsBeyond(const ModuleModel&)
{
    return unknownOr("read_data", "(others => '0')")
           + "undefined_read(to_integer(unsigned(adb)), to_integer(unsigned(ada)), true);\n";
}

} // namespace rsdp
