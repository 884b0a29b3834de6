// Mod files: readModFile on any bytes. A file that passes is turned into the
// module and template texts, as the generator would write them.

#include "blockmodels.h"
#include "fuzzcheck.h"

#include "estimate/estimate.h"
#include "modgen/modfile.h"
#include "modgen/modulefiles.h"
#include "modgen/modulemodel.h"
#include "modgen/modulenames.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

const std::string kSource = "fuzz.mod";


// Every message names the file and stays on one printable line.
void checkMessages(const std::vector<std::string>& errors)
{
    for (const std::string& e : errors) {
        FUZZ_CHECK(e.compare(0, kSource.size() + 1, kSource + ":") == 0);
        FUZZ_CHECK(e.size() > kSource.size() + 2);
        FUZZ_CHECK(printable(e));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const rsdp::ModFileReading reading = rsdp::readModFile(text, kSource);
    checkMessages(reading.errors);
    if (!reading.errors.empty())
        return 0;

    const rsdp::ModFile& mod = reading.modFile;
    FUZZ_CHECK(rsdp::checkSdpRules(mod.memory).empty());
    FUZZ_CHECK(rsdp::moduleNameProblem(mod.moduleName, mod.language).empty());
    FUZZ_CHECK(!mod.fileName.empty() && mod.fileName.find('/') == std::string::npos
               && mod.fileName != "..");
    FUZZ_CHECK(!mod.path.empty() && mod.path.back() == '/');
    FUZZ_CHECK(mod.languageLine >= 2);
    FUZZ_CHECK(mod.initFile.empty() == (mod.initFileLine == 0));

    const rsdp::Estimate estimate = rsdp::estimateSdp(TestModels::meridian(), mod.memory);
    const rsdp::ModuleModel model = rsdp::buildModuleModel(mod, estimate, {});
    const rsdp::ModuleFiles files = rsdp::writeModuleFiles(model, mod.language, mod.fileName);
    FUZZ_CHECK(files.moduleText.find(mod.moduleName) != std::string::npos);
    FUZZ_CHECK(!files.templateText.empty());
    return 0;
}
