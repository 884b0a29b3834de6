// Memory initialization files: readMiFile on any bytes, for a port whose
// depth and width come from the first six bytes. The words of a file that
// passes initialize a module, written out as the generator would.

#include "contentcheck.h"

#include "estimate/estimate.h"
#include "modgen/mifile.h"
#include "modgen/modfile.h"
#include "modgen/modulefiles.h"
#include "modgen/modulemodel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

const std::string kSource = "fuzz.mi";

// The widest port tried: every word of the module text takes up to width/4
// digits, so far wider ports only make each run slower.
constexpr std::int64_t kMaxWidth = 4096;
constexpr std::int64_t kMaxDepth = 2147483647;
// The module holds every word of an initialized memory, so its text grows with
// the memory; the generator only writes memories a device holds (the largest
// holds 2.6 Mbit); the fuzzer writes those up to this size, to stay quick.
constexpr std::int64_t kMaxModuleBits = std::int64_t(1) << 18;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    const std::int64_t width = 1 + (std::int64_t(data[0]) | std::int64_t(data[1]) << 8) % kMaxWidth;
    const std::uint32_t rawDepth = std::uint32_t(data[2]) | std::uint32_t(data[3]) << 8
                                   | std::uint32_t(data[4]) << 16 | std::uint32_t(data[5]) << 24;
    const std::int64_t depth = 2 + std::int64_t(rawDepth) % (kMaxDepth - 1);
    const std::string_view text(reinterpret_cast<const char*>(data) + 6, size - 6);

    const rsdp::MiPort port{"port A", depth, width};
    const rsdp::MiContent content = rsdp::readMiFile(text, kSource, port);
    checkContent(content, kSource, depth, width);
    if (!content.errors.empty())
        return 0;

    if (depth * width > kMaxModuleBits)
        return 0;
    rsdp::ModFile mod;
    mod.moduleName = "fuzz_ram";
    mod.fileName = "fuzz_ram";
    mod.path = "/tmp/";
    mod.memory = {depth, width, depth, width, false};
    mod.initFile = kSource;
    mod.initFileLine = 12;
    mod.initMatch = rsdp::InitMatch::PortA;
    const rsdp::Estimate estimate; // not needed for the text
    const std::size_t given = content.words.size();
    const rsdp::ModuleModel model = rsdp::buildModuleModel(mod, estimate, content.words);
    FUZZ_CHECK(model.init.size() <= given);
    const bool vhdl = (data[0] & 0x80) != 0;
    const rsdp::ModuleFiles files = rsdp::writeModuleFiles(
        model, vhdl ? rsdp::HdlLanguage::Vhdl : rsdp::HdlLanguage::Verilog, mod.fileName);
    FUZZ_CHECK(!files.moduleText.empty());
    return 0;
}
