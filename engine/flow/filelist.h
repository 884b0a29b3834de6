#pragma once

#include <string>
#include <vector>

// The file list of an instance, "<file_name>.f": the HDL sources of the module
// in compile order, one name per line, each relative to the instance's
// directory, with no options and no comments. The same text serves
//
//     iverilog -c ram.f        (Icarus Verilog, run in the instance directory)
//     verilator -f ram.f       (likewise; "-F ram.f" from any directory)
//     ghdl -a @ram.f           (GHDL's response file, for a VHDL instance)
//
// The Verilog module's data file (".v.memh") is not a source and is not
// listed: the module opens it beside itself, by the path it was compiled from.

namespace rsdp {

// "<fileName>.f".
std::string fileListFileName(const std::string& fileName);

// Empty when `name` can stand in a file list as it is: the tools above split
// their lists at blanks, take a leading "+" or "-" for an option and "#",
// "//" or "/*" for a comment, and Icarus neither quotes nor escapes. Else the
// reason, naming `name`.
std::string fileListNameProblem(const std::string& name);

// The list of `sources`, which all passed fileListNameProblem().
std::string writeFileList(const std::vector<std::string>& sources);

} // namespace rsdp
