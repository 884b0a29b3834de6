/*
 * Generates the Verilog that copies the initialization words into the reference model: one task,
 * and one line calling it for each word. Both take their address and word widths from the same
 * shape, so the sized literals in the calls match the task's inputs.
 */
#include "testbench/benchparts.h"

#include "modgen/hdlliterals.h"

namespace rsdp::verilogbench {

namespace {

// Loads the initialization words into the model, one call per word (wide
// task arguments are not safe in every simulator).
const char kInitTask[] = R"(
    // The initialization file's words, as words of @INIT_PORT@.
    localparam INIT_AW = @INIT_AW@;     // bits of an address
    localparam INIT_W = @INIT_W@;       // bits of a word
    localparam PER_INIT = INIT_W / NARROW;
    task load_init;
        input [INIT_AW-1:0] address;
        input [INIT_W-1:0] word;
        integer lane;
        begin
            for (lane = 0; lane < PER_INIT; lane = lane + 1)
                model_mem[address*PER_INIT + lane] = word[lane*NARROW +: NARROW];
        end
    endtask
)";

} // namespace

std::string initTask(const TestbenchModel& model, const BenchShape& s)
{
    // With INIT_W 32 and NARROW 8, PER_INIT is 4: the word at address 3 fills model_mem[12] to
    // model_mem[15], lane 0 from its lowest 8 bits. NARROW and model_mem come from the
    // declarations part, which has to precede this text.
    return filledIn(kInitTask, {{"INIT_PORT", model.initMatch == InitMatch::PortA ? "port A"
                                                                                  : "port B"},
                                {"INIT_AW", std::to_string(s.initAddressBits)},
                                {"INIT_W", std::to_string(s.initWidth)}});
}

// The calls of load_init, one per word.
std::string initCalls(const TestbenchModel& model, const BenchShape& s)
{
    std::string out;
    const PackedWords& words = model.initWords;
    // Prefixes of sized hex literals: 10 address bits give "10'h".
    const std::string aw = std::to_string(s.initAddressBits) + "'h";
    const std::string w = std::to_string(s.initWidth) + "'h";
    const int addressDigits = hexDigitsFor(s.initAddressBits);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const PackedWords::Word word = words[i];
        out += "        load_init(" + aw + hexNumber(word.address, addressDigits) + ", " + w
               + hexDigits(word, s.initWidth) + ");\n";
    }
    return out;
}

} // namespace rsdp::verilogbench
