#pragma once

// What FuseSoC's CAPI2 reference (the core description schema of FuseSoC 2,
// "Core API Version 2") allows, written down from its documentation: the keys
// of a core, of a fileset, of a file's attributes and of a target, and the
// file types its file objects take. A core file that uses anything else is
// refused or ignored by FuseSoC.

#include <QSet>
#include <QString>

inline const QSet<QString>& capi2CoreKeys()
{
    static const QSet<QString> keys = {
        "name", "description", "license", "filesets", "generate", "generators", "parameters",
        "provider", "scripts", "targets", "vpi", "virtual", "mapping"};
    return keys;
}

// Besides "files_append" and "depend_append", the _append forms.
inline const QSet<QString>& capi2FilesetKeys()
{
    static const QSet<QString> keys = {"file_type", "logical_name", "tags", "files", "depend"};
    return keys;
}

inline const QSet<QString>& capi2FileAttributes()
{
    static const QSet<QString> keys = {"define", "is_include_file", "include_path", "file_type",
                                       "logical_name", "tags", "copyto"};
    return keys;
}

inline const QSet<QString>& capi2TargetKeys()
{
    static const QSet<QString> keys = {
        "default_tool", "description", "flow", "flow_options", "hooks", "tools", "toplevel",
        "flags", "filesets", "filters", "generate", "parameters", "vpi"};
    return keys;
}

// The file types of FuseSoC's file objects (from IP-XACT's list).
inline const QSet<QString>& capi2FileTypes()
{
    static const QSet<QString> types = {
        "PCF", "QIP", "SDC", "UCF", "BMM", "tclSource", "user", "verilogSource",
        "verilogSource-95", "verilogSource-2001", "verilogSource-2005", "systemVerilogSource",
        "systemVerilogSource-3.0", "systemVerilogSource-3.1", "systemVerilogSource-3.1a",
        "vhdlSource", "vhdlSource-87", "vhdlSource-93", "vhdlSource-2008", "xci", "xdc"};
    return types;
}
