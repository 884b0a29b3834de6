#pragma once

#include "model/blockmodel.h"

#include <QString>

// Yosys memory library text (memory_libmap -lib) for the rSDP block of a device
// family, written from the catalogue's block model so that the two cannot drift.
// The block is one RAM cell "$__RSDP_<FAMILY>_" with a synchronous write port
// "W" and a synchronous read port "R", each limited to the catalogue's widths;
// the read register powers up as zero and resets to zero, synchronously (over
// the clock enable) or asynchronously.
namespace YosysMemlib {

// The cell type Yosys gives the mapped blocks of this family.
QString cellName(const rsdp::DeviceFamily& family);

// The library text; empty with `why` set when the block model cannot be
// written in the library format (no blocks, or a port width list that is not
// a contiguous run of the block's widths).
QString libraryFor(const rsdp::DeviceFamily& family, QString& why);

} // namespace YosysMemlib
