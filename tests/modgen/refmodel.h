#pragma once

#include "simconfigs.h"

#include <QByteArray>

#include <cstdint>
#include <random>
#include <vector>

// The reference model of the rSDP module, written from its description and
// independent of the generator: the memory is one flat array of bits; word j
// of port A is bits [j*WA, (j+1)*WA), word k of port B bits [k*WB, (k+1)*WB),
// which is the little-endian order of mixed widths.
class RefModel
{
public:
    using Bits = std::vector<bool>; // least significant first

    explicit RefModel(const SimConfig& config);

    void setPortWord(bool portA, qint64 address, const Bits& value); // power-up content
    // One cycle as the test benches drive it; returns dout at +3 and at +8.
    struct Inputs {
        bool pulseA = false, pulseB = false;
        bool cea = false, ceb = false, oce = false, resetb = false, reseta = false;
        qint64 ada = 0, adb = 0;
        Bits din;
    };
    void cycle(const Inputs& in, Bits& doutMid, Bits& doutEnd);

private:
    Bits dout() const { return m_config.pipeline ? m_out : m_read; }
    void clear();

    SimConfig m_config;
    Bits m_memory;
    Bits m_read;
    Bits m_out;
};

// A power-up content for the configuration's initialization file, and its
// text in the .mi format, in the flavour the configuration asks for
// (radix, "@" addresses) with comments, directives, "_" and shortened words.
struct InitFile {
    QByteArray text;
    std::vector<std::pair<qint64, RefModel::Bits>> words; // address, value
};
InitFile makeInitFile(const SimConfig& config, std::mt19937_64& random);

// The vector file for the configuration: a first pass that reads back the
// power-up content, then random cycles with writes beyond the depth, resets
// on random cycles, toggling enables and paused clocks. Deterministic for a
// given random state.
QByteArray makeVectors(const SimConfig& config, const InitFile& init, std::mt19937_64& random,
                       int* cycleCount);

// The smallest n >= 1 with 2^n >= depth.
int addressBits(qint64 depth);
