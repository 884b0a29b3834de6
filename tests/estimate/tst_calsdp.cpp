// IPCore::calSdp on the shipped device catalogue: the record it returns, its
// errors, and the test seam Host::setCalSdpHook.

#include "host/estimatorhook.h"
#include "ipcore/ipcorefunctions.h"

#include <QtTest>

#include <climits>

namespace {

// Passes the reserved arguments as 0, false, false, so a test that needs other values there must
// call IPCore::calSdp directly.
IPCore::numRecord estimate(const char* device, int depthA, int widthA, int depthB, int widthB,
                           bool pipeline = false)
{
    return IPCore::calSdp(device, depthA, widthA, depthB, widthB, pipeline, 0, false, false);
}

QString messageOf(const IPCore::numRecord& r) { return QString::fromStdString(r.message); }

} // namespace

class tst_CalSdp : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this after each test function and each data row, even a failed one. A failed
    // QCOMPARE returns early and skips the reset at the end of the hook tests. Without this slot,
    // the hook capturing the local `calls` by reference would then outlive it.
    void cleanup() { Host::setCalSdpHook({}); }
    void estimatesOnTheDevice();
    void errors_data();
    void errors();
    void overCapacityKeepsCounts();
    void countsBeyondIntAreClamped();
    void hookObservesEveryCall();
    void hookReplacesTheEstimator();
};

void tst_CalSdp::estimatesOnTheDevice()
{
    // 1024x8 written, 256x32 read: one Meridian block, no fabric logic.
    const IPCore::numRecord r = estimate("MX40", 1024, 8, 256, 32, true);
    QCOMPARE(r.hasError, 0);
    QCOMPARE(r.rsdpCount, 1);
    // Pipeline mode adds no flip-flops here because the Meridian block has its own output
    // register.
    QCOMPARE(r.dffCount, 0);
    QCOMPARE(r.lutCount, 0);
    QCOMPARE(r.muxCount, 0);
    QVERIFY(r.message.empty());

    // The full part identifier names the same device. 65536x8 on Solstice in
    // pipeline mode: 8 columns x 8 rows, 3 select bits, 8 output flip-flops.
    const IPCore::numRecord s = estimate("SX120-FG676-C6", 65536, 8, 65536, 8, true);
    QCOMPARE(s.hasError, 0);
    QCOMPARE(s.rsdpCount, 64);
    // 3 registered select bits + 8 output flip-flops = 11.
    QCOMPARE(s.dffCount, 11);
    // One LUT per row: each of the 8 write enables combines cea with 3 select bits, which fills a
    // 4-input LUT.
    QCOMPARE(s.lutCount, 8);
    // An 8-to-1 multiplexer takes 7 two-input ones, for each of 8 data bits: 7 x 8 = 56.
    QCOMPARE(s.muxCount, 56);
}

void tst_CalSdp::errors_data()
{
    QTest::addColumn<QString>("device");
    // Order: depth A, width A, depth B, width B.
    QTest::addColumn<QList<int>>("dims");
    QTest::addColumn<QList<int>>("reserved");
    QTest::addColumn<QString>("expected");

    // These dimensions pass the configuration rules, so a row using them can fail only on its
    // device or its reserved arguments.
    const QList<int> ok{2, 1, 2, 1};
    const QList<int> none{0, 0, 0};
    QTest::newRow("unknown device") << "XC7" << ok << none
        << "Unknown device \"XC7\": it is not in the device catalogue.";
    QTest::newRow("empty device name") << "" << ok << none
        << "Unknown device \"\": it is not in the device catalogue.";
    QTest::newRow("family without blocks") << "EX2" << ok << none
        << "Device EX2 (family Ember) has no rSDP blocks.";
    // 4 x 8 = 32 bits against 4 x 4 = 16.
    QTest::newRow("products differ") << "MX10" << QList<int>{4, 8, 4, 4} << none
        << "The product (Address Depth * Data Width) of the port A and port B must be equal.";
    // Both products are 12, so the check gets past the product rule to the 3:4 ratio.
    QTest::newRow("ratio not a power of two") << "MX10" << QList<int>{4, 3, 3, 4} << none
        << "The ratio of two ports' Data Width must be a power of 2.";
    // Both products are 128 and 1:64 is a power of two, which leaves the limit of 32 as the only
    // rule broken.
    QTest::newRow("ratio beyond 32") << "SX24" << QList<int>{128, 1, 2, 64} << none
        << "The ratio of two ports' Data Width cannot be greater than 32.";
    QTest::newRow("negative depth") << "SX24" << QList<int>{-2, 1, -2, 1} << none
        << "Depth A must be a whole number from 1 to 2147483647; got -2.";
    const QString reserved = "The seventh to ninth arguments of the estimator are reserved "
                             "and must be 0, false, false; got %1.";
    QTest::newRow("reserved int") << "MX10" << ok << QList<int>{1, 0, 0}
                                  << reserved.arg("1, false, false");
    QTest::newRow("reserved first bool") << "MX10" << ok << QList<int>{0, 1, 0}
                                         << reserved.arg("0, true, false");
    QTest::newRow("reserved second bool") << "MX10" << ok << QList<int>{0, 0, 1}
                                          << reserved.arg("0, false, true");
}

void tst_CalSdp::errors()
{
    QFETCH(QString, device);
    QFETCH(QList<int>, dims);
    QFETCH(QList<int>, reserved);
    QFETCH(QString, expected);
    const IPCore::numRecord r = IPCore::calSdp(device.toStdString(), dims[0], dims[1], dims[2],
                                               dims[3], false, reserved[0], reserved[1] != 0,
                                               reserved[2] != 0);
    QVERIFY(r.hasError != 0);
    QCOMPARE(messageOf(r), expected);
    QCOMPARE(r.rsdpCount, 0);
    // These errors leave the counts at zero, unlike a capacity error, which keeps them.
    QCOMPARE(r.dffCount + r.lutCount + r.muxCount, 0);
}

void tst_CalSdp::overCapacityKeepsCounts()
{
    // 11 columns of 512x32 blocks; MX10 has 10, MX40 takes it.
    const IPCore::numRecord r = estimate("MX10", 256, 352, 256, 352);
    QVERIFY(r.hasError != 0);
    QCOMPARE(messageOf(r), QString("The memory needs 11 rSDP blocks; MX10 has 10."));
    QCOMPARE(r.rsdpCount, 11);
    // The same configuration succeeds on a larger device, so the error above comes from capacity
    // alone.
    QCOMPARE(estimate("MX40", 256, 352, 256, 352).hasError, 0);

    // 25 rows of 1024x9 Solstice blocks against 24, with its cascade logic.
    const IPCore::numRecord s = estimate("SX24", 25600, 9, 25600, 9, true);
    QVERIFY(s.hasError != 0);
    QCOMPARE(messageOf(s), QString("The memory needs 25 rSDP blocks; SX24 has 24."));
    QCOMPARE(s.rsdpCount, 25);
    // Each enable has 6 inputs, which take two 4-input LUTs.
    QCOMPARE(s.lutCount, 25 * 2); // 25 enables of cea and 5 address bits
    QCOMPARE(s.muxCount, 24 * 9);
    // 5 registered select bits, as 25 rows need 5 bits, and 9 output flip-flops after the
    // multiplexer.
    QCOMPARE(s.dffCount, 5 + 9);
}

void tst_CalSdp::countsBeyondIntAreClamped()
{
    const IPCore::numRecord r = estimate("MX160", INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    QVERIFY(r.hasError != 0);
    // The true count is 2147483647 columns x 131072 rows of 16384x1 blocks. The record holds
    // INT_MAX instead, while the message gives the exact figure.
    QCOMPARE(r.rsdpCount, INT_MAX);
    QCOMPARE(r.muxCount, INT_MAX);
    // 131072 rows are 2^17, hence 17 select bits. This count and the LUT count fit an int and stay
    // exact.
    QCOMPARE(r.dffCount, 17);
    // Each of the 131072 enables has 18 inputs (cea and 17 bits), which take 6 LUTs.
    QCOMPARE(r.lutCount, 786432);
    QCOMPARE(messageOf(r),
             QString("The memory needs 281474976579584 rSDP blocks; MX160 has 160. The usage "
                     "figures exceed the largest number shown (2147483647): 281474976579584 "
                     "rSDP, 17 DFF, 786432 LUT, 281472829095937 MUX."));
}

void tst_CalSdp::hookObservesEveryCall()
{
    QList<Host::CalSdpCall> calls;
    Host::setCalSdpHook([&calls](const Host::CalSdpCall& c, IPCore::numRecord&) {
        calls.append(c);
        return false; // the real estimator answers
    });
    const IPCore::numRecord r = IPCore::calSdp("MX40", 1024, 8, 256, 32, true, 0, false, false);
    QCOMPARE(r.rsdpCount, 1);
    QCOMPARE(r.hasError, 0);
    // The hook receives the arguments as given, even for a call that the estimator then refuses.
    // Reserved values of true and false show that the two flags are not swapped.
    const IPCore::numRecord bad = IPCore::calSdp("EX2", 2, 1, 2, 1, false, 7, true, false);
    QVERIFY(bad.hasError != 0);

    QCOMPARE(calls.size(), 2);
    const Host::CalSdpCall& c = calls.first();
    QCOMPARE(QString::fromStdString(c.device), QString("MX40"));
    QCOMPARE(QList<int>({c.depthA, c.widthA, c.depthB, c.widthB}), QList<int>({1024, 8, 256, 32}));
    QVERIFY(c.pipeline);
    QCOMPARE(calls.last().reserved0, 7);
    QVERIFY(calls.last().reserved1);
    QVERIFY(!calls.last().reserved2);

    // An empty function removes the hook, so the next call must not add to `calls`.
    Host::setCalSdpHook({});
    estimate("MX40", 2, 1, 2, 1);
    QCOMPARE(calls.size(), 2);
}

void tst_CalSdp::hookReplacesTheEstimator()
{
    // Returning true makes the record filled here the answer, and the estimator is not consulted.
    Host::setCalSdpHook([](const Host::CalSdpCall&, IPCore::numRecord& r) {
        r.rsdpCount = 7;
        r.dffCount = -1;
        r.hasError = 1;
        r.message = "from the hook";
        return true;
    });
    // The estimator would refuse both this device and these unequal products, so the values below
    // can come only from the hook. The -1 also shows that the record is passed on unaltered.
    const IPCore::numRecord r = estimate("no such device", 4, 8, 4, 4);
    QCOMPARE(r.rsdpCount, 7);
    QCOMPARE(r.dffCount, -1);
    QCOMPARE(messageOf(r), QString("from the hook"));

    Host::setCalSdpHook({});
    const IPCore::numRecord real = estimate("MX10", 2, 1, 2, 1);
    QCOMPARE(real.hasError, 0);
    QCOMPARE(real.rsdpCount, 1);
}

QTEST_GUILESS_MAIN(tst_CalSdp)
#include "tst_calsdp.moc"
