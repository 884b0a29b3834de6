#pragma once

// A large instance for the tests that regenerate under faults: 16384 words of
// 32 bits on port A, with a full initialization file "inst.mi".

#include <QByteArray>

#include <random>

namespace LargeInstance {

// The instance file "inst.ipc", written by QSettings or as a person might have
// edited it (other key order, a comment, blanks), which regeneration
// rewrites. The old instance reads 32768 words of 16 bits in bypass mode, the
// new one 16384 of 32 in pipeline mode: every generated file differs.
inline QByteArray instanceFile(bool newSettings, bool handEdited)
{
    const QByteArray read = newSettings ? "1" : "0";
    const QByteArray depthB = newSettings ? "16384" : "32768";
    const QByteArray widthB = newSettings ? "32" : "16";
    if (handEdited)
        return "; edited by hand\n[General]\nversion = 3.0\ntype = RAM_SDP\nfile = inst\n"
               "module = inst\ntarget_device = MX160-FG484-C7\n\n[Config]\nWIDTH_A = 32\n"
               "WIDTH_B = " + widthB + "\nDEPTH_A = 16384\nDEPTH_B = " + depthB + "\nREAD = "
               + read + "\nRESET_MODE = true\nLANG = 0\nMEM_FILE = inst.mi\n"
               "DIMENSION_MATCH = 65\n";
    return "[General]\nfile=inst\nmodule=inst\ntarget_device=MX160-FG484-C7\ntype=RAM_SDP\n"
           "version=3.0\n\n[Config]\nDEPTH_A=16384\nDEPTH_B=" + depthB + "\nDIMENSION_MATCH=65\n"
           "LANG=0\nMEM_FILE=inst.mi\nREAD=" + read + "\nRESET_MODE=true\nWIDTH_A=32\nWIDTH_B="
           + widthB + "\n";
}

// Every one of the 16384 words of 32 bits, from a seeded generator.
inline QByteArray initFile(unsigned seed)
{
    std::mt19937 words(seed);
    QByteArray text = "#format=hex\n#depth=16384\n#width=32\n";
    for (int i = 0; i < 16384; ++i)
        text += QByteArray::number(quint32(words()), 16).rightJustified(8, '0') + '\n';
    return text;
}

} // namespace LargeInstance
