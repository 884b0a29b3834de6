#pragma once

#include "testbench/testbench.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rsdp {

// The numbers both bench writers derive from a TestbenchModel.
struct BenchShape {
    std::int64_t narrowWidth = 0;  // the narrower port's width: the model's word
    std::int64_t narrowDepth = 0;  // words of narrowWidth in the memory
    std::int64_t perA = 1;         // narrow words per port A word
    std::int64_t perB = 1;         // narrow words per port B word
    int addressBitsA = 1;          // width of ada
    int addressBitsB = 1;          // width of adb
    // Most accesses go to the narrow words [0, hot), so that reads find
    // written words; the rest spread over the whole memory.
    std::int64_t hot = 0;
    // The initialization words, as the matched port's words.
    std::int64_t initWidth = 0;    // the matched port's width
    int initAddressBits = 1;       // bits of a matched port address
    std::int64_t perInit = 1;      // narrow words per matched port word
};

BenchShape benchShape(const TestbenchModel& model);

// Values for filledIn(): "@KEY@" stands for the value.
using BenchFields = std::vector<std::pair<std::string, std::string>>;

// `text` with every "@KEY@" replaced by its value.
std::string filledIn(std::string text, const BenchFields& values);

// The fields both benches fill in: the top level's name, the module, the
// stimulus, the ports and the shape; the two flags PIPELINE and ASYNC are
// spelt `yes` or `no`, as the bench's language writes them.
BenchFields commonFields(const TestbenchModel& model, const BenchShape& shape,
                         const std::string& top, const char* yes, const char* no);

// The bench's header comment lines, without comment marks: what it checks and
// how to run it, `runLines` being the commands.
std::vector<std::string> benchDescription(const TestbenchModel& model,
                                          const std::vector<std::string>& runLines);

} // namespace rsdp
