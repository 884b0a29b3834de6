#pragma once

// The designs under test of bench_hdlscale: the memory's content, the module
// that ipgen generates for it and the hand-written reference module.

#include <QByteArray>
#include <QString>

#include <vector>

namespace HdlBench {

constexpr int kWidth = 16; // bits of every word

// 2^sizeBits words of kWidth bits, pseudo-random, the same for every run.
struct Memory {
    int sizeBits = 0;
    std::vector<unsigned> words;
};

Memory makeMemory(int sizeBits);

// One design under test: a module file and its top-level name. The tools
// run in `dir`, with the test bench there.
struct Design {
    QString dir;
    QString top;
    QString file; // module file, relative to dir
};

// Generates the module for `m` with ipgen into its own directory under
// `root`, with a full .mi (`init`) or none; a Verilog module's tools run in
// a directory beside it.
Design generate(const QString& root, const Memory& m, bool verilog, bool init);

// The hand-written module of the same RAM, reading `m` from a file: Verilog
// by $readmemh, VHDL by textio at elaboration.
Design reference(const QString& root, const Memory& m, bool verilog);

} // namespace HdlBench
