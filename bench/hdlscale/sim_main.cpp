// Verilator harness of bench_hdlscale, the same for the generated module and
// the hand-written one (both built with --prefix Vdut): ten cycles of one
// clock on both ports, reading successive addresses. Prints dout.

#include "Vdut.h"
#include "verilated.h"

#include <cstdio>

int main(int argc, char** argv)
{
    VerilatedContext context;
    context.commandArgs(argc, argv);
    Vdut dut(&context);
    dut.ceb = 1;
    for (int c = 0; c < 10; ++c) {
        dut.clka = dut.clkb = 1;
        dut.eval();
        dut.clka = dut.clkb = 0;
        dut.adb = dut.adb + 1;
        dut.eval();
    }
    std::printf("%x\n", unsigned(dut.dout));
    return 0;
}
