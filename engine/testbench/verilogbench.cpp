/*
 * Builds the complete Verilog bench as one string: numbers derived from the model become fields,
 * the fields replace the marks in the joined text parts, and a header comment goes on top.
 */
#include "testbench/benchparts.h"

#include "modgen/hdlliterals.h"

namespace rsdp {

// The bench's text comes in parts (benchparts.h); this puts them
// together, with the header comment and the instance's numbers.
std::string writeVerilogTestbench(const TestbenchModel& model)
{
    const BenchShape s = benchShape(model);
    const std::string top = testbenchTopName(model);
    const std::string moduleFile = model.fileName + ".v";
    const std::string benchFile = testbenchFileName(model.fileName, HdlLanguage::Verilog);
    const std::vector<std::string> run = {
        "iverilog -g2005 -s " + top + " -o " + top + ".vvp " + moduleFile + " " + benchFile,
        "vvp -n " + top + ".vvp",
        "Other values: iverilog -P" + top + ".CYCLES=20000 -P" + top + ".SEED=7 ...",
        "In Verilator 5: verilator --binary --timing -o " + top + " " + moduleFile + " "
            + benchFile,
        "    ./obj_dir/" + top + "   (other values: -GCYCLES=20000 -GSEED=7)"};

    // Both stay empty when there are no initialization words, even if hasInit is set; their marks
    // are then replaced by nothing, and load_init is neither declared nor called.
    std::string initTask;
    std::string calls;
    if (model.hasInit && !model.initWords.empty()) {
        initTask = verilogbench::initTask(model, s);
        calls = verilogbench::initCalls(model, s);
    }

    // The flags are spelt 1 and 0 because the bench holds them as integer localparams.
    BenchFields fields = commonFields(model, s, top, "1", "0");
    fields.insert(fields.end(), {{"INIT_TASK", initTask},
                                 {"INIT_CALLS", calls}});
    const std::string body = filledIn(std::string(verilogbench::kDeclarations)
                                          + verilogbench::kPhases + verilogbench::kStimulus
                                          + verilogbench::kRun,
                                      fields);
    // The header goes on after the marks are filled in, so its own text is not searched for them.
    return commentBlock(benchDescription(model, run), "//") + body;
}

} // namespace rsdp
