#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// One configuration of the simulation table.
struct SimConfig {
    enum class Init { None, PortA, PortB };

    const char* name; // module name and file name
    qint64 depthA;
    qint64 widthA;
    qint64 depthB;
    qint64 widthB;
    bool pipeline;
    bool async;
    Init init = Init::None;
    bool hex = false;       // .mi words in hexadecimal, else binary
    bool addresses = false; // .mi with "@" addresses, else words from address 0
};

// The table: width ratios from 1/32 to 32 both ways, width 1 and odd widths,
// depths that are not powers of two, both read and reset modes, and
// initialization files for either port in both radixes, with and without "@".
inline const std::vector<SimConfig>& simConfigs()
{
    using I = SimConfig::Init;
    static const std::vector<SimConfig> table = {
        {"sdp_eq8_byp_sync", 16, 8, 16, 8, false, false},
        {"sdp_eq8_pipe_async", 16, 8, 16, 8, true, true, I::PortA, true, false},
        {"sdp_r32_pipe_sync", 64, 1, 2, 32, true, false, I::PortA, false, true},
        {"sdp_w32_byp_async", 2, 32, 64, 1, false, true, I::PortB, false, false},
        {"sdp_r32_odd_pipe_async", 96, 3, 3, 96, true, true, I::PortA, true, true},
        {"sdp_w32_odd_byp_sync", 3, 96, 96, 3, false, false, I::PortB, false, true},
        {"sdp_r4_np2_pipe_sync", 100, 5, 25, 20, true, false},
        {"sdp_w4_np2_byp_async", 25, 20, 100, 5, false, true, I::PortA, false, false},
        {"sdp_r2_d3_pipe_async", 6, 7, 3, 14, true, true, I::PortB, true, true},
        {"sdp_w2_d3_byp_sync", 3, 14, 6, 7, false, false, I::PortA, true, false},
        {"sdp_w1_byp_sync", 48, 1, 48, 1, false, false, I::PortA, false, true},
        {"sdp_w1_pipe_async", 48, 1, 48, 1, true, true},
        {"sdp_r2_w9_pipe_sync", 40, 9, 20, 18, true, false, I::PortA, true, false},
        {"sdp_w2_w9_pipe_async", 20, 18, 40, 9, true, true, I::PortB, true, false},
        {"sdp_r8_byp_sync", 128, 4, 16, 32, false, false, I::PortB, false, false},
        {"sdp_w8_pipe_sync", 16, 32, 128, 4, true, false, I::PortA, true, true},
        {"sdp_r8_np2_pipe_async", 200, 2, 25, 16, true, true},
        {"sdp_w8_np2_byp_async", 25, 16, 200, 2, false, true, I::PortB, false, true},
        {"sdp_eq6_np2_pipe_sync", 33, 6, 33, 6, true, false, I::PortA, false, true},
        {"sdp_eq6_np2_byp_async", 33, 6, 33, 6, false, true, I::PortB, true, true},
        {"sdp_r4_1k_pipe_sync", 1000, 8, 250, 32, true, false, I::PortA, true, false},
        {"sdp_w4_byp_sync", 64, 16, 256, 4, false, false},
        {"sdp_r16_pipe_async", 320, 1, 20, 16, true, true, I::PortB, true, true},
        {"sdp_w16_byp_sync", 20, 16, 320, 1, false, false, I::PortB, true, false},
        {"sdp_eq11_d5_pipe_async", 5, 11, 5, 11, true, true, I::PortA, false, false},
        {"sdp_min_byp_sync", 2, 1, 2, 1, false, false},
        {"sdp_r2_w3_pipe_sync", 24, 3, 12, 6, true, false, I::PortB, false, false},
        {"sdp_w2_w20_pipe_async", 12, 40, 24, 20, true, true, I::PortA, true, true},
        {"sdp_eq2_d7_byp_async", 7, 2, 7, 2, false, true},
        {"sdp_w32_w5_pipe_sync", 4, 160, 128, 5, true, false, I::PortA, true, false},
    };
    return table;
}

// The instance file (.ipc) of `config` for `device`, in `verilog` or VHDL, as
// the dialog writes it; without the init file's keys.
inline QByteArray simInstanceText(const SimConfig& config, bool verilog, const char* device)
{
    const QByteArray name(config.name);
    QByteArray ipc = "[General]\nfile=" + name + "\nmodule=" + name + "\ntarget_device="
                     + QByteArray(device) + "\ntype=RAM_SDP\nversion=3.0\n\n[Config]\n";
    ipc += "DEPTH_A=" + QByteArray::number(config.depthA) + "\n";
    ipc += "DEPTH_B=" + QByteArray::number(config.depthB) + "\n";
    ipc += QByteArray("LANG=") + (verilog ? "0" : "1") + "\n";
    ipc += QByteArray("READ=") + (config.pipeline ? "1" : "0") + "\n";
    ipc += QByteArray("RESET_MODE=") + (config.async ? "false" : "true") + "\n";
    ipc += "WIDTH_A=" + QByteArray::number(config.widthA) + "\n";
    ipc += "WIDTH_B=" + QByteArray::number(config.widthB) + "\n";
    return ipc;
}
