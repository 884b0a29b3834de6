// The Verilog module's data file: every storage word in hexadecimal, one per
// line, whatever the width and however few words the initialization gives,
// across the pieces the text is handed over in.

#include "modgen/modfile.h"
#include "modgen/modulemodel.h"
#include "modgen/verilogwriter.h"

#include <QtTest>

#include <algorithm>
#include <random>
#include <string>

namespace {

// A model of `depth` x `width` whose initialization gives every `step`-th
// word (none for 0) a random value of the full width.
rsdp::ModuleModel model(int depth, int width, int step)
{
    rsdp::ModFile mod;
    mod.moduleName = mod.fileName = "inst";
    mod.memory.depthA = mod.memory.depthB = depth;
    mod.memory.widthA = mod.memory.widthB = width;
    mod.initFile = "inst.mi";
    mod.initMatch = rsdp::InitMatch::PortA;
    rsdp::PackedWords words(width);
    std::mt19937_64 random{std::uint64_t(depth * 131 + width)};
    for (int a = 0; step > 0 && a < depth; a += step) {
        std::uint64_t* limbs = words.append(std::uint64_t(a));
        for (int b = 0; b < width; ++b)
            if ((random() & 1) != 0)
                limbs[b / 64] |= std::uint64_t(1) << (b % 64);
    }
    return rsdp::buildModuleModel(mod, rsdp::Estimate(), std::move(words));
}

// The text worked out digit by digit from the bits of each word.
std::string expectedText(const rsdp::ModuleModel& m)
{
    const std::int64_t width = m.storage.width;
    const std::int64_t digits = (width + 3) / 4;
    std::string text = "// Power-up content of inst: " + std::to_string(m.storage.depth)
                       + " words of " + std::to_string(width) + " bits, word 0 first\n";
    std::size_t next = 0;
    for (std::int64_t address = 0; address < m.storage.depth; ++address) {
        rsdp::PackedWords::Word word;
        if (next < m.init.size() && m.init.address(next) == std::uint64_t(address))
            word = m.init[next++];
        for (std::int64_t d = digits - 1; d >= 0; --d) {
            int value = 0;
            for (int b = 0; b < 4; ++b)
                if (4 * d + b < width && word.bit(4 * d + b))
                    value |= 1 << b;
            text += "0123456789abcdef"[value];
        }
        text += '\n';
    }
    return text;
}

} // namespace

class TestVerilogData : public QObject
{
    Q_OBJECT

private slots:
    void everyWordInHex_data();
    void everyWordInHex();
    void stopsWhereTheSinkRefuses();
};

void TestVerilogData::everyWordInHex_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("step");
    // 20000 lines of 9 bytes take several pieces.
    QTest::newRow("32 bits, every word, several pieces") << 20000 << 32 << 1;
    QTest::newRow("32 bits, every third word") << 20000 << 32 << 3;
    QTest::newRow("1 bit") << 9000 << 1 << 1;
    QTest::newRow("7 bits, every other word") << 3000 << 7 << 2;
    QTest::newRow("33 bits") << 9000 << 33 << 1;
    QTest::newRow("60 bits, every fifth word") << 9000 << 60 << 5;
    QTest::newRow("64 bits") << 9000 << 64 << 1;
    QTest::newRow("65 bits") << 3000 << 65 << 1;
    QTest::newRow("200 bits, every seventh word") << 3000 << 200 << 7;
    QTest::newRow("no word given") << 9000 << 16 << 0;
    QTest::newRow("one word") << 1 << 12 << 1;
    QTest::newRow("2^20 words of 32 bits, pieces at their largest") << (1 << 20) << 32 << 1;
}

void TestVerilogData::everyWordInHex()
{
    QFETCH(int, depth);
    QFETCH(int, width);
    QFETCH(int, step);
    const rsdp::ModuleModel m = model(depth, width, step);
    QCOMPARE(m.storage.depth, std::int64_t(depth));
    QCOMPARE(m.storage.width, std::int64_t(width));
    std::string pieces;
    std::size_t largest = 0;
    QVERIFY(rsdp::writeVerilogInitData(m, [&](const char* data, std::size_t size) {
        pieces.append(data, size);
        largest = std::max(largest, size);
        return true;
    }));
    const std::string expected = expectedText(m);
    QVERIFY(pieces == expected);
    QVERIFY(rsdp::writeVerilogInitData(m) == expected);
    // However deep the memory, no piece is larger than a bounded buffer,
    // nor large beside the whole text.
    QVERIFY(largest <= 1024 * 1024);
    QVERIFY(largest <= std::max<std::size_t>(64 * 1024, expected.size() / 4));
}

void TestVerilogData::stopsWhereTheSinkRefuses()
{
    const rsdp::ModuleModel m = model(40000, 32, 1);
    int offered = 0;
    QVERIFY(!rsdp::writeVerilogInitData(m, [&offered](const char*, std::size_t) {
        return ++offered < 2;
    }));
    QCOMPARE(offered, 2);
}

QTEST_APPLESS_MAIN(TestVerilogData)
#include "tst_verilogdata.moc"
