// Verilator harness of bench_verilator, the same for the generated module and
// the hand-written model (both built with --prefix Vdut): one clock drives
// both ports for N cycles (default 1000000) of pseudo-random inputs, never
// reading a word in the cycle that writes it (undefined for the rSDP).
// Prints the nanoseconds per cycle of the loop and a checksum of dout.

#include "Vdut.h"
#include "verilated.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const std::uint64_t cycles = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    VerilatedContext context;
    Vdut dut(&context);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint64_t checksum = 0;
    dut.clka = dut.clkb = 0;
    dut.eval();

    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t c = 0; c < cycles; ++c) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const std::uint32_t r = std::uint32_t(state >> 32);
        dut.clka = dut.clkb = 0;
        dut.din = r & 0xff;
        dut.ada = (r >> 8) & 0x3ff;
        dut.adb = (r >> 18) & 0xff;
        dut.cea = (r >> 26) & 1;
        dut.ceb = ((r >> 27) & 3) != 0;
        dut.oce = ((r >> 29) & 3) != 0;
        dut.resetb = (r & 0xfff00000u) == 0x5a500000u; // now and then
        dut.reseta = 0;
        if (dut.cea && (dut.ada >> 2) == dut.adb)
            dut.cea = 0;
        dut.eval();
        dut.clka = dut.clkb = 1;
        dut.eval();
        checksum = checksum * 1099511628211ull + dut.dout;
    }
    const double ns = std::chrono::duration<double, std::nano>(
                          std::chrono::steady_clock::now() - start).count();
    dut.final();
    std::printf("%.3f %llu\n", ns / double(cycles), static_cast<unsigned long long>(checksum));
    return 0;
}
