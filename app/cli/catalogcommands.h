#pragma once

namespace IPGen {

struct CommonOptions;

// `ipgen list`: the IP cores of the loaded plug-ins, one tab-separated line
// each (identifier, name, version, category, summary), or with `json` one
// document.
int runList(const CommonOptions& options, bool json);
// `ipgen devices`: the device catalogue, one tab-separated line per device
// (identifier, device, blocks, family), or with `json` one document.
int runDevices(const CommonOptions& options, bool json);

} // namespace IPGen
