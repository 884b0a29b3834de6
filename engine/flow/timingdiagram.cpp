#include "flow/timingdiagram.h"

#include <algorithm>
#include <map>

namespace rsdp {

namespace {

bool bitOf(const WordBits& bits, std::int64_t index)
{
    const std::size_t limb = std::size_t(index / 64);
    return limb < bits.size() && ((bits[limb] >> (index % 64)) & 1u) != 0;
}

void setBit(WordBits& bits, std::int64_t index, bool value)
{
    const std::size_t limb = std::size_t(index / 64);
    if (bits.size() <= limb)
        bits.resize(limb + 1, 0);
    const std::uint64_t mask = std::uint64_t(1) << (index % 64);
    bits[limb] = value ? bits[limb] | mask : bits[limb] & ~mask;
}

// `width` bits of `from` starting at bit `offset`.
WordBits slice(const WordBits& from, std::int64_t offset, std::int64_t width)
{
    WordBits out(std::size_t((width + 63) / 64), 0);
    for (std::int64_t i = 0; i < width; ++i)
        if (bitOf(from, offset + i))
            setBit(out, i, true);
    return out;
}

// A repeating bit pattern cut to `width` bits: a recognisable data word.
WordBits pattern(std::uint64_t limb, std::int64_t width)
{
    WordBits bits(std::size_t((width + 63) / 64), limb);
    return slice(bits, 0, width);
}

// The memory as the two ports see it, kept as storage words of the narrower
// width, of which only the words the stimulus touches are held.
class Storage {
public:
    explicit Storage(const TimingShape& shape) : m_shape(shape)
    {
        const SdpConfig& m = shape.memory;
        m_width = std::min(m.widthA, m.widthB);
        m_ratioA = m.widthA / m_width;
        m_ratioB = m.widthB / m_width;
    }

    void write(std::uint64_t address, const WordBits& din)
    {
        if (std::int64_t(address) >= m_shape.memory.depthA)
            return; // a write at or beyond depth A changes nothing
        for (std::int64_t i = 0; i < m_ratioA; ++i)
            m_words[address * std::uint64_t(m_ratioA) + std::uint64_t(i)] =
                slice(din, i * m_width, m_width);
    }

    WordBits read(std::uint64_t address)
    {
        WordBits out;
        for (std::int64_t i = 0; i < m_ratioB; ++i) {
            const WordBits word = at(address * std::uint64_t(m_ratioB) + std::uint64_t(i));
            for (std::int64_t b = 0; b < m_width; ++b)
                if (bitOf(word, b))
                    setBit(out, i * m_width + b, true);
        }
        return out;
    }

private:
    WordBits at(std::uint64_t address)
    {
        const auto found = m_words.find(address);
        if (found != m_words.end())
            return found->second;
        WordBits word = m_shape.powerUp ? slice(m_shape.powerUp(address), 0, m_width) : WordBits();
        m_words[address] = word;
        return word;
    }

    const TimingShape& m_shape;
    std::int64_t m_width = 1;
    std::int64_t m_ratioA = 1; // storage words per port A word
    std::int64_t m_ratioB = 1; // storage words per port B word
    std::map<std::uint64_t, WordBits> m_words;
};

// The inputs that one rising edge takes.
struct EdgeInputs {
    bool cea = false;
    std::uint64_t ada = 0;
    int din = 0; // which data word: 0 or 1
    bool reseta = false;
    bool ceb = false;
    std::uint64_t adb = 0;
    bool oce = true;
    bool resetb = false;
    const char* note = "";
};

// Two writes; reads of both words back (the second while reseta pulses); an
// edge with oce low, at which the output register holds while the read
// register has moved on; a read of the first word again; a reset of the read
// port that coincides with a read; a read after it; idle edges for the latency.
const EdgeInputs kEdges[] = {
    {true, 0, 0, false, false, 0, true, false, "write 0"},
    {true, 1, 1, false, false, 0, true, false, "write 1"},
    {false, 0, 1, false, true, 0, true, false, "read 0"},
    {false, 0, 1, true, true, 1, true, false, "read 1"},
    {false, 0, 1, false, false, 1, false, false, "oce low"},
    {false, 0, 1, false, true, 0, true, false, "read 0"},
    {false, 0, 1, false, false, 0, true, false, ""},
    {false, 0, 1, false, true, 1, true, true, "resetb"},
    {false, 0, 1, false, true, 1, true, false, "read 1"},
    {false, 0, 1, false, false, 1, true, false, ""},
    {false, 0, 1, false, false, 1, true, false, ""},
};

} // namespace

std::string hexOf(const WordBits& bits, std::int64_t width)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::int64_t nibble = (width + 3) / 4 - 1; nibble >= 0; --nibble) {
        int value = 0;
        for (int b = 3; b >= 0; --b) {
            const std::int64_t index = nibble * 4 + b;
            value = value * 2 + (index < width && bitOf(bits, index) ? 1 : 0);
        }
        if (value != 0 || !out.empty())
            out += digits[value];
    }
    return out.empty() ? "0" : out;
}

TimingDiagram buildTimingDiagram(const TimingShape& shape)
{
    const SdpConfig& m = shape.memory;
    const bool async = shape.resetMode == ResetMode::Async;
    const WordBits data[2] = {pattern(0x5a3c96e1f0d2b487u, m.widthA),
                              pattern(0xc31e4b7a9d2f6806u, m.widthA)};
    Storage storage(shape);
    WordBits readRegister, outputRegister;

    TimingDiagram diagram;
    diagram.latency = m.pipeline ? 2 : 1;
    const auto dout = [&] {
        return hexOf(m.pipeline ? outputRegister : readRegister, m.widthB);
    };
    const auto step = [&](int time, bool clock, const EdgeInputs& in) {
        TimingStep s;
        s.time = time;
        s.clock = clock;
        s.cea = in.cea;
        s.ada = in.ada;
        s.din = hexOf(data[in.din], m.widthA);
        s.reseta = in.reseta;
        s.ceb = in.ceb;
        s.adb = in.adb;
        s.oce = in.oce;
        s.resetb = in.resetb;
        s.dout = dout();
        diagram.steps.push_back(s);
    };

    const int count = int(sizeof kEdges / sizeof kEdges[0]);
    step(0, false, kEdges[0]);
    for (int k = 0; k < count; ++k) {
        const EdgeInputs& in = kEdges[k];
        const int rise = diagram.period * k + diagram.period / 2;
        if (in.resetb) {
            readRegister.clear();
            outputRegister.clear();
        } else {
            if (m.pipeline && in.oce)
                outputRegister = readRegister;
            if (in.ceb)
                readRegister = storage.read(in.adb);
        }
        if (in.cea)
            storage.write(in.ada, data[in.din]);
        step(rise, true, in);
        if (*in.note)
            diagram.notes.push_back({rise, in.note});
        // The falling edge brings the next edge's inputs; an asynchronous
        // reset acts as soon as resetb rises.
        const EdgeInputs& next = k + 1 < count ? kEdges[k + 1] : kEdges[count - 1];
        if (async && next.resetb) {
            readRegister.clear();
            outputRegister.clear();
        }
        step(rise + diagram.period / 2, false, next);
    }
    return diagram;
}

} // namespace rsdp
