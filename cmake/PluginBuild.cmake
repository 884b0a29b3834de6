# How a plug-in library is compiled and linked, shared by the rSDP plug-in
# and by any other library that the host loads as a plug-in (the benchmark's
# minimal plug-in), so that they differ in their code alone.
#
# rsdp_plugin_code_settings(target): for the code of a plug-in, whether it is
# compiled into the module itself or into a static library the module links.
# Every symbol is hidden unless its declaration exports it (the two entry
# points of host/pluginexport.h), so that the dynamic linker binds the
# plug-in's own vtables, type information, meta-objects and calls inside
# the library when it is loaded, instead of looking each one up through every
# library of the process.
#
# rsdp_plugin_module_settings(target): for the module (MODULE library) that
# the host loads; the above, and the link settings that keep its dynamic
# section small: a dependency only on the libraries it uses, the GNU hash
# table alone, the linker's optimisation of its tables. Debian's toolchain
# applies the first two by default; they are given here so that every
# toolchain links both modules alike.
include_guard(GLOBAL)

function(rsdp_plugin_code_settings target)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(rsdp_plugin_module_settings target)
    rsdp_plugin_code_settings(${target})
    if(UNIX AND NOT APPLE)
        target_link_options(${target} PRIVATE
            "LINKER:-O1" "LINKER:--as-needed" "LINKER:--hash-style=gnu")
    endif()
endfunction()
