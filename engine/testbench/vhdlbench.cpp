/*
 * Turns a model into the full text of its VHDL bench, joining the fixed parts into one template
 * before filling in its marks.
 */
#include "testbench/benchparts.h"

#include "modgen/hdlliterals.h"

namespace rsdp {

// The bench's text comes in parts (benchparts.h); this puts them
// together, with the header comment and the instance's numbers.
std::string writeVhdlTestbench(const TestbenchModel& model)
{
    const BenchShape s = benchShape(model);
    const std::string top = testbenchTopName(model);
    const std::string moduleFile = model.fileName + ".vhd";
    const std::string benchFile = testbenchFileName(model.fileName, HdlLanguage::Vhdl);
    // The module's file comes first because the bench instantiates work.@MODULE@ directly, which
    // must already be analysed.
    const std::vector<std::string> run = {
        "ghdl -a --std=08 " + moduleFile + " " + benchFile,
        "ghdl --elab-run --std=08 " + top,
        "(or --std=93 in both commands)",
        "Other values: ghdl --elab-run --std=08 " + top + " -gCYCLES=20000 -gSEED=7"};

    const bool init = model.hasInit && !model.initWords.empty();
    // PIPELINE and ASYNC_RESET are VHDL booleans, so flags are spelled as words, not 1 and 0.
    BenchFields fields = commonFields(model, s, top, "true", "false");
    fields.insert(fields.end(),
                  {{"INIT_TABLE", init ? vhdlbench::initTable(model, s) : std::string()},
                   {"INIT_LOAD", init ? std::string(vhdlbench::kInitLoad) : std::string()}});
    // The declarations end inside the stimulus process, before its begin, so the order of the
    // parts matters.
    const std::string body = filledIn(std::string(vhdlbench::kDeclarations)
                                          + vhdlbench::kPhases + vhdlbench::kStimulus
                                          + vhdlbench::kRun,
                                      fields);
    // Added after the filling, so marks are not replaced in the header.
    return commentBlock(benchDescription(model, run), "--") + body;
}

} // namespace rsdp
