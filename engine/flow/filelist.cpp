/*
 * Writes source names one to a line without checking or quoting them, so the caller first puts
 * each name through fileListNameProblem() and goes on only when the answer is empty.
 */
#include "flow/filelist.h"

namespace rsdp {

std::string fileListFileName(const std::string& fileName)
{
    return fileName + ".f";
}

std::string fileListNameProblem(const std::string& name)
{
    const std::string quoted = "\"" + name + "\"";
    // Without this test an empty name would pass all the others and be reported as usable.
    if (name.empty())
        return "an empty file name cannot stand in a file list";
    if (name[0] == '+' || name[0] == '-')
        return quoted + " starts with \"" + name.substr(0, 1)
               + "\", which a file list reads as an option";
    // Read as unsigned, bytes from 0x80 up compare above the blank, so UTF-8 names pass.
    for (const unsigned char c : name) {
        if (c <= ' ' || c == 0x7f)
            return quoted + " holds a blank or a control character, at which a file list "
                            "splits names";
        if (c == '"' || c == '\'' || c == '\\' || c == '#' || c == '$' || c == '`')
            return quoted + " holds \"" + std::string(1, char(c))
                   + "\", which a file list reads as quoting, a comment or a variable";
    }
    // A single slash is accepted: rtl/ram.v passes, rtl//ram.v does not.
    if (name.find("//") != std::string::npos || name.find("/*") != std::string::npos)
        return quoted + " holds a comment mark";
    return {};
}

std::string writeFileList(const std::vector<std::string>& sources)
{
    std::string text;
    for (const std::string& source : sources)
        text += source + "\n";
    return text;
}

} // namespace rsdp
