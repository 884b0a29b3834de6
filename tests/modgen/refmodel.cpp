/*
 * Produces the stimulus for a simulated memory together with the outputs to expect from it.
 * makeInitFile() draws a random power-up content and keeps it both as text and as plain words.
 * makeVectors() loads those words into a RefModel, steps the model once per cycle and writes the
 * inputs beside the outputs it returned. Both functions draw from the caller's generator, so an
 * added, removed or reordered draw changes everything generated after it.
 */
#include "refmodel.h"

#include <algorithm>

namespace {

RefModel::Bits randomBits(qint64 width, std::mt19937_64& random)
{
    RefModel::Bits bits(static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = (random() & 1) != 0;
    return bits;
}

bool chance(std::mt19937_64& random, double p)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p;
}

// `limit` must be at least 1, because the distribution includes both of its ends; a limit of 1
// always gives 0.
qint64 below(std::mt19937_64& random, qint64 limit)
{
    return std::uniform_int_distribution<qint64>(0, limit - 1)(random);
}

// Most significant first, `width` binary digits.
QByteArray binary(const RefModel::Bits& bits)
{
    QByteArray out(int(bits.size()), '0');
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            out[int(bits.size() - 1 - i)] = '1';
    return out;
}

// Bits of `value` above `width` are dropped and missing ones are zeros, so the field has a fixed
// length: 5 in 4 digits is "0101".
QByteArray binary(qint64 value, int width)
{
    RefModel::Bits bits(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
        bits[std::size_t(i)] = ((value >> i) & 1) != 0;
    return binary(bits);
}

QByteArray hex(const RefModel::Bits& bits)
{
    const int digits = int((bits.size() + 3) / 4);
    QByteArray out(digits, '0');
    for (int d = 0; d < digits; ++d) {
        int value = 0;
        for (int b = 0; b < 4; ++b) {
            const std::size_t i = std::size_t(4 * d + b);
            if (i < bits.size() && bits[i])
                value |= 1 << b;
        }
        out[digits - 1 - d] = "0123456789abcdef"[value];
    }
    return out;
}

// One word as a .mi line: sometimes with leading zeros dropped, in upper
// case or with "_" between digit groups.
QByteArray miWord(const RefModel::Bits& value, bool isHex, std::mt19937_64& random)
{
    // The zeros go before the grouping, so that groups are counted on the digits that remain:
    // "0001abcd" can become "1abcd" and then "1_abcd". One digit is always kept, so a zero word
    // stays "0".
    QByteArray digits = isHex ? hex(value) : binary(value);
    if (chance(random, 0.3)) {
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove(0, 1);
    }
    if (isHex && chance(random, 0.3))
        digits = digits.toUpper();
    if (digits.size() > 4 && chance(random, 0.3)) {
        // Going from right to left keeps the remaining positions valid, since an insertion moves
        // only the digits behind it. Stopping before 0 avoids a leading "_".
        for (int i = digits.size() - 4; i > 0; i -= 4)
            digits.insert(i, '_');
    }
    return digits;
}

} // namespace

// A depth of 5 needs 3 bits, and a depth of 1 still gets one.
int addressBits(qint64 depth)
{
    int bits = 1;
    while ((qint64(1) << bits) < depth)
        ++bits;
    return bits;
}

// The memory is sized from port A but indexed by both ports, so both must describe the same number
// of bits, as 64 x 1 and 2 x 32 do. Memory and output registers start at 0, which is what words
// without initialization read as.
RefModel::RefModel(const SimConfig& config)
    : m_config(config),
      m_memory(std::size_t(config.depthA * config.widthA), false),
      m_read(std::size_t(config.widthB), false),
      m_out(std::size_t(config.widthB), false)
{
}

// A value shorter than the port is filled up with zeros, and bits beyond the port's width are
// ignored. The address is not checked here: callers must keep it below the port's depth, as
// cycle() does for writes.
void RefModel::setPortWord(bool portA, qint64 address, const Bits& value)
{
    const qint64 width = portA ? m_config.widthA : m_config.widthB;
    for (qint64 i = 0; i < width; ++i)
        m_memory[std::size_t(address * width + i)] = i < qint64(value.size()) && value[std::size_t(i)];
}

// A reset reaches only the two read registers; the memory keeps its content.
void RefModel::clear()
{
    std::fill(m_read.begin(), m_read.end(), false);
    std::fill(m_out.begin(), m_out.end(), false);
}

// The order of the steps is the timing of the bench. In synchronous mode `resetb` acts only on a
// clkb pulse, while in asynchronous mode it clears the registers even when clkb is paused.
void RefModel::cycle(const Inputs& in, Bits& doutMid, Bits& doutEnd)
{
    // +0: an asynchronous reset acts at once.
    if (m_config.async && in.resetb)
        clear();
    doutMid = dout();
    // +2: clka.
    if (in.pulseA && in.cea && in.ada < m_config.depthA)
        setPortWord(true, in.ada, in.din);
    // +4: clkb. A reset wins over the enables in both modes.
    if (in.pulseB) {
        if (in.resetb) {
            clear();
        } else {
            // The output register must take the old m_read before the new word is loaded. The
            // other way round, a read would pass both registers on one clock edge and lose its
            // extra cycle of latency.
            if (m_config.pipeline && in.oce)
                m_out = m_read;
            // The write of this cycle has already happened, so the model would return new data for
            // an overlapping read; makeVectors() avoids such cycles. `adb` must be below the depth
            // of port B.
            if (in.ceb) {
                for (qint64 i = 0; i < m_config.widthB; ++i)
                    m_read[std::size_t(i)] = m_memory[std::size_t(in.adb * m_config.widthB + i)];
            }
        }
    }
    doutEnd = dout();
}

InitFile makeInitFile(const SimConfig& config, std::mt19937_64& random)
{
    InitFile file;
    // Without an init file nothing is drawn, so the generator's state is unchanged.
    if (config.init == SimConfig::Init::None)
        return file;
    const bool portA = config.init == SimConfig::Init::PortA;
    const qint64 depth = portA ? config.depthA : config.depthB;
    const qint64 width = portA ? config.widthA : config.widthB;
    QByteArray& t = file.text;
    t += "// power-up content for " + QByteArray(config.name) + "\n\n";
    // Binary is announced only about half of the time, so that files without a format line occur
    // too.
    t += config.hex ? "#Format=HEX\n" : (chance(random, 0.5) ? "#format=bin\n" : "");
    t += "#depth=" + QByteArray::number(depth) + "\n";
    t += "#WIDTH=" + QByteArray::number(width) + "\n";
    t += "# words follow\n";
    // Text and `words` grow together here, so the model is loaded with the values the file spells
    // out.
    auto addWord = [&](qint64 address) {
        const RefModel::Bits value = randomBits(width, random);
        file.words.emplace_back(address, value);
        t += (chance(random, 0.2) ? "  " : "") + miWord(value, config.hex, random) + "\n";
        if (chance(random, 0.05))
            t += "// a comment between words\n";
    };
    if (!config.addresses) {
        // The count lies between depth / 2 + 1 and depth: for a depth of 5 it is 3, 4 or 5. The
        // end of the memory may therefore stay unlisted, but the file never exceeds the depth.
        const qint64 count = depth / 2 + below(random, depth - depth / 2) + 1;
        for (qint64 address = 0; address < count; ++address)
            addWord(address);
        return file;
    }
    // Runs of words behind "@" addresses, in shuffled order.
    std::vector<qint64> starts;
    // Starts are 4 apart and runs hold at most 3 words, so runs never overlap and no address is
    // written twice, whatever the shuffled order.
    for (qint64 address = 0; address < depth; address += 4)
        starts.push_back(address);
    std::shuffle(starts.begin(), starts.end(), random);
    // About a third of the runs is dropped to leave larger gaps, but at least one stays: a depth
    // of 7 has the starts 0 and 4 and keeps one.
    starts.resize(std::max<std::size_t>(1, starts.size() * 2 / 3));
    for (qint64 start : starts) {
        t += "@" + QByteArray::number(start, 16) + (chance(random, 0.3) ? "  \n" : "\n");
        const qint64 run = std::min<qint64>(1 + below(random, 3), depth - start);
        for (qint64 i = 0; i < run; ++i)
            addWord(start + i);
    }
    return file;
}

QByteArray makeVectors(const SimConfig& config, const InitFile& init, std::mt19937_64& random,
                       int* cycleCount)
{
    RefModel model(config);
    // With no init file `words` is empty, so the port chosen here matters only when there is
    // content.
    for (const auto& [address, value] : init.words)
        model.setPortWord(config.init == SimConfig::Init::PortA, address, value);
    const int awa = addressBits(config.depthA);
    const int awb = addressBits(config.depthB);
    const qint64 addressesA = qint64(1) << awa;

    QByteArray out;
    int cycles = 0;
    // Every line written steps the model exactly once; a cycle run without its line would put all
    // later expectations out of step.
    auto emit = [&](const RefModel::Inputs& in) {
        RefModel::Bits mid, end;
        model.cycle(in, mid, end);
        const auto bit = [](bool b) { return QByteArray(b ? "1" : "0"); };
        out += bit(in.pulseA) + ' ' + bit(in.pulseB) + ' ' + bit(in.cea) + ' '
               + binary(in.ada, awa) + ' ' + binary(in.din) + ' ' + bit(in.ceb) + ' '
               + binary(in.adb, awb) + ' ' + bit(in.oce) + ' ' + bit(in.resetb) + ' '
               + bit(in.reseta) + ' ' + binary(mid) + ' ' + binary(end) + '\n';
        ++cycles;
    };

    // Read back the power-up content (two extra cycles flush the pipeline).
    for (qint64 address = 0; address < config.depthB + 2; ++address) {
        RefModel::Inputs in;
        in.pulseA = in.pulseB = true;
        // `cea` stays false in this pass, so the random data must not reach the memory.
        in.din = randomBits(config.widthA, random);
        in.ceb = address < config.depthB;
        in.adb = std::min(address, config.depthB - 1);
        in.oce = true;
        // The model ignores `reseta`, so toggling it checks that it has no effect on the output.
        in.reseta = chance(random, 0.3);
        emit(in);
    }

    const qint64 depth = std::max(config.depthA, config.depthB);
    // A depth of 64 gives 656 cycles; from a depth of 900 on the limit of 4000 applies.
    const int randomCycles = int(std::min<qint64>(4000, 400 + 4 * depth));
    int resetLeft = 0;
    for (int c = 0; c < randomCycles; ++c) {
        RefModel::Inputs in;
        in.pulseA = chance(random, 0.85);
        in.pulseB = chance(random, 0.85);
        in.cea = chance(random, 0.6);
        // Addresses beyond the depth exist only when it is not a power of two: a depth of 100 has
        // 7 address bits, so 100 to 127 are drawn about one time in five, and the model drops
        // those writes.
        in.ada = addressesA > config.depthA && chance(random, 0.2)
                     ? config.depthA + below(random, addressesA - config.depthA)
                     : below(random, config.depthA);
        in.din = randomBits(config.widthA, random);
        in.ceb = chance(random, 0.7);
        in.adb = below(random, config.depthB);
        in.oce = chance(random, 0.6);
        in.reseta = chance(random, 0.3);
        // A reset lasts 1 to 3 cycles, and a new one is drawn only once the last has run out.
        if (resetLeft == 0 && chance(random, 0.04))
            resetLeft = 1 + int(below(random, 3));
        in.resetb = resetLeft > 0;
        if (resetLeft > 0)
            --resetLeft;
        // Reading a word in the cycle it is written is undefined: move the read.
        const auto overlaps = [&] {
            // The ports may differ in width, so the comparison is made on half-open bit ranges.
            // Word 3 of an 8-bit port A is [24, 32) and meets word 0 of a 32-bit port B, [0, 32),
            // though the addresses differ.
            const qint64 w0 = in.ada * config.widthA, w1 = w0 + config.widthA;
            const qint64 r0 = in.adb * config.widthB, r1 = r0 + config.widthB;
            return in.pulseA && in.cea && in.ada < config.depthA && in.pulseB && in.ceb
                   && w0 < r1 && r0 < w1;
        };
        for (int attempt = 0; attempt < 8 && overlaps(); ++attempt)
            in.adb = below(random, config.depthB);
        // With few words on port B every retry can collide again, so the read is given up and the
        // cycle stays defined.
        if (overlaps())
            in.ceb = false;
        emit(in);
    }
    *cycleCount = cycles;
    return out;
}
