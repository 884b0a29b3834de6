// The engine's configuration rules and tiling model. Expected figures are
// worked out by hand from the formulas in docs/help/estimate.md, on block
// models equal to the two families of the shipped catalogue (kept apart from
// it, so that a catalogue edit does not move these figures).

#include "blockmodels.h"

#include "estimate/estimate.h"

#include <QtTest>

#include <string>

using rsdp::BlockModel;
using rsdp::Estimate;
using rsdp::SdpConfig;

namespace {

using TestModels::meridian;
using TestModels::solstice;

BlockModel modelOf(const QString& family) { return family == "Meridian" ? meridian() : solstice(); }

SdpConfig config(qint64 depthA, qint64 widthA, qint64 depthB, qint64 widthB, bool pipeline)
{
    SdpConfig c;
    c.depthA = depthA;
    c.widthA = widthA;
    c.depthB = depthB;
    c.widthB = widthB;
    c.pipeline = pipeline;
    return c;
}

const std::string kProduct =
    "The product (Address Depth * Data Width) of the port A and port B must be equal.";
const std::string kPowerOfTwo = "The ratio of two ports' Data Width must be a power of 2.";
const std::string kLimit = "The ratio of two ports' Data Width cannot be greater than 32.";

} // namespace

class tst_Estimate : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void tiling_data();
    void tiling();
    void extremeValuesStayExact();
    void invalidInputs_data();
    void invalidInputs();
    void deviceChecks();
};

void tst_Estimate::rules_data()
{
    QTest::addColumn<qint64>("depthA");
    QTest::addColumn<qint64>("widthA");
    QTest::addColumn<qint64>("depthB");
    QTest::addColumn<qint64>("widthB");
    QTest::addColumn<QString>("expected"); // empty: the rules hold

    const qint64 max = 2147483647;
    QTest::newRow("start values") << 2LL << 1LL << 2LL << 1LL << "";
    QTest::newRow("ratio 1/4") << 1024LL << 8LL << 256LL << 32LL << "";
    QTest::newRow("odd widths 3:6") << 4LL << 3LL << 2LL << 6LL << "";
    QTest::newRow("ratio 32") << 2LL << 32LL << 64LL << 1LL << "";
    QTest::newRow("ratio 1/32") << 64LL << 1LL << 2LL << 32LL << "";
    QTest::newRow("products of 2^32") << 65536LL << 65536LL << 131072LL << 32768LL << "";
    QTest::newRow("largest values") << max << max << max << max << "";
    QTest::newRow("products differ")
        << 4LL << 8LL << 4LL << 4LL << QString::fromStdString(kProduct);
    QTest::newRow("products differ beyond 32 bits")
        << 4LL << 1073741825LL << 2LL << 2LL << QString::fromStdString(kProduct);
    QTest::newRow("ratio 3/4") << 4LL << 3LL << 3LL << 4LL << QString::fromStdString(kPowerOfTwo);
    QTest::newRow("ratio 3") << 1LL << 3LL << 3LL << 1LL << QString::fromStdString(kPowerOfTwo);
    QTest::newRow("ratio 64") << 2LL << 64LL << 128LL << 1LL << QString::fromStdString(kLimit);
    QTest::newRow("ratio 1/64") << 128LL << 1LL << 2LL << 64LL << QString::fromStdString(kLimit);
    QTest::newRow("ratio 2048 is a power of two")
        << 2LL << 2048LL << 4096LL << 1LL << QString::fromStdString(kLimit);
    QTest::newRow("depth A zero") << 0LL << 1LL << 0LL << 1LL
                                  << "Depth A must be a whole number from 1 to 2147483647; got 0.";
    QTest::newRow("width A negative")
        << 2LL << -1LL << 2LL << -1LL
        << "Width A must be a whole number from 1 to 2147483647; got -1.";
    QTest::newRow("depth B beyond 31 bits")
        << 2LL << 1073741824LL << 2147483648LL << 1LL
        << "Depth B must be a whole number from 1 to 2147483647; got 2147483648.";
    QTest::newRow("width B beyond 31 bits")
        << 2LL << 1LL << 2LL << 2147483648LL
        << "Width B must be a whole number from 1 to 2147483647; got 2147483648.";
}

void tst_Estimate::rules()
{
    QFETCH(qint64, depthA);
    QFETCH(qint64, widthA);
    QFETCH(qint64, depthB);
    QFETCH(qint64, widthB);
    QFETCH(QString, expected);
    const SdpConfig c = config(depthA, widthA, depthB, widthB, false);
    QCOMPARE(QString::fromStdString(rsdp::checkSdpRules(c)), expected);
    // A configuration that breaks a rule is never estimated.
    const Estimate e = rsdp::estimateSdp(meridian(), c);
    QCOMPARE(e.ok, expected.isEmpty());
    if (!expected.isEmpty()) {
        QCOMPARE(QString::fromStdString(e.error), expected);
        QCOMPARE(e.blocks, 0LL);
    }
}

void tst_Estimate::tiling_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<qint64>("depthA");
    QTest::addColumn<qint64>("widthA");
    QTest::addColumn<qint64>("depthB");
    QTest::addColumn<qint64>("widthB");
    QTest::addColumn<bool>("pipeline");
    QTest::addColumn<qint64>("blocks");
    QTest::addColumn<qint64>("dff");
    QTest::addColumn<qint64>("lut");
    QTest::addColumn<qint64>("mux");
    // Block port widths and the arrangement: columns, lanes, rows.
    QTest::addColumn<QList<qint64>>("layout");

    using L = QList<qint64>;
    // One block; among equal tilings the narrowest port wins.
    QTest::newRow("M 2x1 start values") << "Meridian" << 2LL << 1LL << 2LL << 1LL << false
        << 1LL << 0LL << 0LL << 0LL << L{1, 1, 1, 1, 1};
    // The block's output register serves pipeline mode: no fabric flip-flops.
    QTest::newRow("M 2x1 pipeline") << "Meridian" << 2LL << 1LL << 2LL << 1LL << true
        << 1LL << 0LL << 0LL << 0LL << L{1, 1, 1, 1, 1};
    // No output register in the block: widthB flip-flops after it.
    QTest::newRow("S 2x1 pipeline") << "Solstice" << 2LL << 1LL << 2LL << 1LL << true
        << 1LL << 1LL << 0LL << 0LL << L{1, 1, 1, 1, 1};
    // The block converts the whole ratio: write 8, read 32.
    QTest::newRow("M 1024x8 to 256x32") << "Meridian" << 1024LL << 8LL << 256LL << 32LL << false
        << 1LL << 0LL << 0LL << 0LL << L{8, 32, 1, 1, 1};
    QTest::newRow("M odd widths 4x3 to 2x6") << "Meridian" << 4LL << 3LL << 2LL << 6LL << false
        << 1LL << 0LL << 0LL << 0LL << L{4, 8, 1, 1, 1};
    // 32 blocks either as 8 columns x 4 rows or 1 column x 32 rows: the 4-row
    // cascade needs 4 enables of 2 select bits (4 LUT), a 4:1 mux per bit
    // (3 x 8 MUX) and 2 registered select bits.
    QTest::newRow("M 65536x8 cascaded") << "Meridian" << 65536LL << 8LL << 65536LL << 8LL << false
        << 32LL << 2LL << 4LL << 24LL << L{1, 1, 8, 1, 4};
    // Pipeline: the select bits pass the block's output register stage too.
    QTest::newRow("M 65536x8 pipeline") << "Meridian" << 65536LL << 8LL << 65536LL << 8LL << true
        << 32LL << 4LL << 4LL << 24LL << L{1, 1, 8, 1, 4};
    // 8 rows of 3 select bits; the 8 output flip-flops follow the multiplexer.
    QTest::newRow("S 65536x8 pipeline") << "Solstice" << 65536LL << 8LL << 65536LL << 8LL << true
        << 64LL << 11LL << 8LL << 56LL << L{1, 1, 8, 1, 8};
    // Depth not a power of two, cascaded deep and wide: 8192x2 blocks in 18
    // columns x 5 rows beat 4096x4 in 9 x 10 on logic (both 90 blocks).
    QTest::newRow("M 40000x36") << "Meridian" << 40000LL << 36LL << 40000LL << 36LL << false
        << 90LL << 3LL << 5LL << 144LL << L{2, 2, 18, 1, 5};
    // Non-power-of-two row count: 7 rows, each enable an AND of cea and 3 bits.
    QTest::newRow("M 100000x1 to 50000x2") << "Meridian" << 100000LL << 1LL << 50000LL << 2LL
        << false << 7LL << 3LL << 7LL << 12LL << L{1, 2, 1, 1, 7};
    // Write 32 read 1: two 16-to-1 lanes with no write decoding beat two rows
    // of a 32-to-1 block.
    QTest::newRow("M 1024x32 to 32768x1") << "Meridian" << 1024LL << 32LL << 32768LL << 1LL
        << false << 2LL << 1LL << 0LL << 1LL << L{16, 1, 1, 2, 1};
    QTest::newRow("M 1024x32 to 32768x1 pipeline") << "Meridian" << 1024LL << 32LL << 32768LL
        << 1LL << true << 2LL << 2LL << 0LL << 1LL << L{16, 1, 1, 2, 1};
    // Four lanes of 8-to-1 blocks: one row, two lane bits on the read side.
    QTest::newRow("M 2048x32 to 65536x1") << "Meridian" << 2048LL << 32LL << 65536LL << 1LL
        << false << 4LL << 2LL << 0LL << 3LL << L{8, 1, 1, 4, 1};
    // The read port stops at 18: a ratio of 1/32 needs two 1-to-18 lanes,
    // written through two enables of one address bit.
    QTest::newRow("S 64x1 to 2x32") << "Solstice" << 64LL << 1LL << 2LL << 32LL << false
        << 2LL << 0LL << 2LL << 0LL << L{1, 18, 1, 2, 1};
    // Eight lanes of 1-to-4 blocks, one row: the lane bits are the only decoding.
    QTest::newRow("S 65536x1 to 2048x32") << "Solstice" << 65536LL << 1LL << 2048LL << 32LL
        << false << 8LL << 0LL << 8LL << 0LL << L{1, 4, 1, 8, 1};
    QTest::newRow("S 2x32 to 64x1") << "Solstice" << 2LL << 32LL << 64LL << 1LL << false
        << 1LL << 0LL << 0LL << 0LL << L{36, 1, 1, 1, 1};
    QTest::newRow("S 256x36 equal widths") << "Solstice" << 256LL << 36LL << 256LL << 36LL
        << false << 2LL << 0LL << 0LL << 0LL << L{18, 18, 2, 1, 1};
    // Write 4 read 18 (the parity bits of the read port unused) in 2 columns.
    QTest::newRow("S 1024x8 to 256x32") << "Solstice" << 1024LL << 8LL << 256LL << 32LL << false
        << 2LL << 0LL << 0LL << 0LL << L{4, 18, 2, 1, 1};
    QTest::newRow("S odd widths 800x5 to 100x40") << "Solstice" << 800LL << 5LL << 100LL << 40LL
        << false << 3LL << 0LL << 0LL << 0LL << L{2, 18, 3, 1, 1};
    // 6 blocks of 4096x2 need no fabric logic but the output register.
    QTest::newRow("S 3000x12 pipeline") << "Solstice" << 3000LL << 12LL << 3000LL << 12LL << true
        << 6LL << 12LL << 0LL << 0LL << L{2, 2, 6, 1, 1};
}

void tst_Estimate::tiling()
{
    QFETCH(QString, family);
    QFETCH(qint64, depthA);
    QFETCH(qint64, widthA);
    QFETCH(qint64, depthB);
    QFETCH(qint64, widthB);
    QFETCH(bool, pipeline);
    QFETCH(qint64, blocks);
    QFETCH(qint64, dff);
    QFETCH(qint64, lut);
    QFETCH(qint64, mux);
    QFETCH(QList<qint64>, layout);

    const Estimate e =
        rsdp::estimateSdp(modelOf(family), config(depthA, widthA, depthB, widthB, pipeline));
    QVERIFY2(e.ok, e.error.c_str());
    QCOMPARE(e.blocks, blocks);
    QCOMPARE(e.dff, dff);
    QCOMPARE(e.lut, lut);
    QCOMPARE(e.mux, mux);
    const QList<qint64> got{e.tiling.writeWidth, e.tiling.readWidth, e.tiling.columns,
                            e.tiling.lanes, e.tiling.rows};
    QCOMPARE(got, layout);
    QCOMPARE(e.tiling.columns * e.tiling.lanes * e.tiling.rows, e.blocks);
}

void tst_Estimate::extremeValuesStayExact()
{
    // 2^31-1 words of 2^31-1 bits: columns of 16384x1 blocks, 131072 rows deep.
    const qint64 max = 2147483647;
    const Estimate e = rsdp::estimateSdp(meridian(), config(max, max, max, max, false));
    QVERIFY(e.ok);
    QCOMPARE(e.blocks, max * 131072);
    QCOMPARE(e.dff, 17LL);
    QCOMPARE(e.lut, 131072LL * 6);
    QCOMPARE(e.mux, 131071LL * max);

    // Ratio 32 at a narrow depth of 2^30: every port pair uses the blocks' bits
    // fully (131072 blocks); 32 lanes of 1-to-1 blocks, 4096 rows deep, decode
    // the fewest write enables (4096 of 12 bits, 4 LUT each).
    const Estimate r = rsdp::estimateSdp(solstice(), config(33554432, 32, 1073741824, 1, false));
    QVERIFY(r.ok);
    QCOMPARE(r.blocks, 131072LL);
    QCOMPARE(r.lut, 4096LL * 4);
    QCOMPARE(r.mux, 131071LL);
    QCOMPARE(r.dff, 17LL);
    QCOMPARE(r.tiling.writeWidth, 1);
    QCOMPARE(r.tiling.lanes, 32LL);
    QCOMPARE(r.tiling.rows, 4096LL);
}

void tst_Estimate::invalidInputs_data()
{
    QTest::addColumn<int>("addressBits");
    QTest::addColumn<QList<int>>("writeWidths");
    QTest::addColumn<QList<int>>("readWidths");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no blocks") << 0 << QList<int>{} << QList<int>{}
                               << "The device family has no rSDP blocks.";
    QTest::newRow("more widths than address bits")
        << 2 << QList<int>{1} << QList<int>{1}
        << "The rSDP block model is malformed: it needs 1 to addressBits + 1 widths and at "
           "most 62 address bits.";
    QTest::newRow("no common width")
        << 13 << QList<int>{36} << QList<int>{1}
        << "The rSDP blocks of this family offer no pair of write and read widths for a "
           "width ratio of 1.";
}

void tst_Estimate::invalidInputs()
{
    QFETCH(int, addressBits);
    QFETCH(QList<int>, writeWidths);
    QFETCH(QList<int>, readWidths);
    QFETCH(QString, expected);
    BlockModel b;
    b.addressBits = addressBits;
    if (addressBits > 0)
        b.widths = {1, 2, 4, 9, 18, 36};
    b.writeWidths.assign(writeWidths.begin(), writeWidths.end());
    b.readWidths.assign(readWidths.begin(), readWidths.end());
    const Estimate e = rsdp::estimateSdp(b, config(512, 18, 512, 18, false));
    QVERIFY(!e.ok);
    QCOMPARE(QString::fromStdString(e.error), expected);
    QCOMPARE(e.blocks, 0LL);
}

void tst_Estimate::deviceChecks()
{
    rsdp::DeviceFamily meridianFamily{"Meridian", meridian()};
    rsdp::Device mx10{"MX10-QN88-C6", "MX10", "Meridian", 10};

    // Ten 512x32 blocks side by side fill the device exactly.
    const Estimate fits =
        rsdp::estimateOnDevice(mx10, meridianFamily, config(256, 320, 256, 320, false));
    QVERIFY2(fits.ok, fits.error.c_str());
    QCOMPARE(fits.blocks, 10LL);

    // One column more: an error, with the counts still filled.
    const Estimate over =
        rsdp::estimateOnDevice(mx10, meridianFamily, config(256, 352, 256, 352, false));
    QVERIFY(!over.ok);
    QCOMPARE(QString::fromStdString(over.error),
             QString("The memory needs 11 rSDP blocks; MX10 has 10."));
    QCOMPARE(over.blocks, 11LL);
    QCOMPARE(over.tiling.columns, 11LL);

    const rsdp::DeviceFamily ember{"Ember", BlockModel()};
    const rsdp::Device ex2{"EX2-QN48-C5", "EX2", "Ember", 0};
    const Estimate none = rsdp::estimateOnDevice(ex2, ember, config(2, 1, 2, 1, false));
    QVERIFY(!none.ok);
    QCOMPARE(QString::fromStdString(none.error),
             QString("Device EX2 (family Ember) has no rSDP blocks."));

    // The rules come before the capacity.
    const Estimate bad = rsdp::estimateOnDevice(mx10, meridianFamily, config(4, 8, 4, 4, false));
    QCOMPARE(QString::fromStdString(bad.error), QString::fromStdString(kProduct));
}

QTEST_APPLESS_MAIN(tst_Estimate)
#include "tst_estimate.moc"
