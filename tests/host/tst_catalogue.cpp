/*
 * Checks how IP description files and the device catalogue are read, and the rules that decide
 * whether a device may use an IP. Bad input is expected to give an empty result together with a
 * message that tells where the fault is. The table-driven tests take their rows from the function
 * of the same name ending in _data, which Qt Test runs first. The spec files are written to a
 * temporary directory, while the device lookups go to the catalogue shared by the whole process,
 * which must have loaded for them to work.
 */
#include "messagelog.h"

#include "devicecatalogue.h"

#include "dev/devicearg.h"
#include "ipcore/ipcorefunctions.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

class tst_Catalogue : public QObject
{
    Q_OBJECT
private slots:
    void flattensNestedObjects();
    void badCatalogueFiles_data();
    void badCatalogueFiles();
    void commonInfo_data();
    void commonInfo();
    void shippedDeviceCatalogue();
    void badDeviceCatalogue_data();
    void badDeviceCatalogue();
    void supportRule_data();
    void supportRule();

private:
    // Returns a new path at each call (spec1.ipspec, spec2.ipspec and so on), so rows don't read
    // each other's content. The QFile closes when it goes out of scope, which flushes the content
    // before the caller opens the path.
    QString write(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("spec%1.ipspec").arg(++m_count));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    QTemporaryDir m_dir;
    int m_count = 0;
};

// Nested objects become keys joined by dots, so "x" in "deep" in "doc" is found as
// ipcore.doc.deep.x. An array stays one value, a string list.
void tst_Catalogue::flattensNestedObjects()
{
    const QString path = write(R"({"ipcore": {"id": "X", "version": 2.5, "count": 3,
        "category": ["Memory", "RAM"], "doc": {"summary": "s", "deep": {"x": true}}}})");
    const QMap<QString, QVariant> map = IPCore::processIPInfoSpec(path);
    QCOMPARE(map.value("ipcore.id").toString(), QString("X"));
    QCOMPARE(map.value("ipcore.doc.summary").toString(), QString("s"));
    QCOMPARE(map.value("ipcore.doc.deep.x").toBool(), true);
    QCOMPARE(map.value("ipcore.category").toStringList(), QStringList({"Memory", "RAM"}));
    // The type is checked as well because a string "2.5" would pass the text comparison below too.
    QVERIFY(map.value("ipcore.version").type() == QVariant::Double);
    QCOMPARE(map.value("ipcore.version").toString(), QString("2.5"));
    QCOMPARE(map.value("ipcore.count").toInt(), 3);
    // Objects on the way down leave no entry of their own; code that walks the map meets leaf
    // values.
    QVERIFY(!map.contains("ipcore") && !map.contains("ipcore.doc"));
}

void tst_Catalogue::badCatalogueFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // Two closing braces are missing, so the parser runs into the end of the text.
    QTest::newRow("truncated") << QByteArray(R"({"ipcore": {"id": "X")") << "offset ";
    QTest::newRow("junk") << QByteArray("\x01\x02garbage") << "offset ";
    // Valid JSON, but the top level has no keys to flatten, hence a message of its own instead of
    // a parse offset.
    QTest::newRow("array") << QByteArray("[1, 2]") << "must be a JSON object";
    // An empty file counts as a syntax error, not as a description without entries.
    QTest::newRow("empty") << QByteArray("") << "offset ";
}

void tst_Catalogue::badCatalogueFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    const QString path = write(content);
    // Set up before the call, so that the messages the call gives are there to be looked at.
    MessageLog log;
    QVERIFY(IPCore::processIPInfoSpec(path).isEmpty());
    QVERIFY2(log.joined().contains(path) && log.joined().contains(expected), qPrintable(log.joined()));
}

void tst_Catalogue::commonInfo_data()
{
    QTest::addColumn<QVariantMap>("info");
    // An empty failedKey means that the check has to pass; otherwise it is the key the message
    // must name.
    QTest::addColumn<QString>("failedKey");
    const QVariantMap good{{"ipcore.id", "RAM_SDP"}, {"ipcore.name", "rSDP"},
                           {"ipcore.category", QStringList{"Memory"}}};
    QTest::newRow("complete") << good << QString();
    // Each later row starts again from the good map, so it has a single defect and the message
    // can't come from an earlier one.
    QVariantMap m = good;
    m.remove("ipcore.id");
    QTest::newRow("no id") << m << "ipcore.id";
    m = good;
    // The key is present but holds two spaces: blank text is treated like a missing entry.
    m["ipcore.name"] = "  ";
    QTest::newRow("blank name") << m << "ipcore.name";
    m = good;
    m["ipcore.category"] = QStringList();
    QTest::newRow("empty category") << m << "ipcore.category";
    m = good;
    // A category given as plain text instead of a list is accepted.
    m["ipcore.category"] = "Memory";
    QTest::newRow("category as text") << m << QString();
}

void tst_Catalogue::commonInfo()
{
    QFETCH(QVariantMap, info);
    QFETCH(QString, failedKey);
    MessageLog log;
    QCOMPARE(IPCore::checkCommonInfo(info), failedKey.isEmpty());
    if (!failedKey.isEmpty())
        QVERIFY2(log.joined().contains(failedKey), qPrintable(log.joined()));
}

void tst_Catalogue::shippedDeviceCatalogue()
{
    // Comes first because the load error explains the failure better than the missing devices
    // further down would.
    QVERIFY2(DEV::DeviceLibrary::loadError().isEmpty(), qPrintable(DEV::DeviceLibrary::loadError()));
    const Host::DeviceCatalogue& cat = Host::deviceCatalogue();
    // A set, so devices with equal block counts add one entry; three different counts are needed
    // below.
    QSet<qint64> counts;
    bool large = false, blockless = false;
    for (const rsdp::Device& d : cat.devices) {
        counts.insert(d.blocks);
        large = large || d.blocks >= 100;
        const rsdp::DeviceFamily* f = cat.findFamily(QString::fromStdString(d.family));
        // A failed QVERIFY leaves the function, so the pointer is not used below when a device
        // names a family that isn't in the catalogue.
        QVERIFY(f);
        blockless = blockless || !f->block.hasBlocks();
    }
    QVERIFY(counts.size() >= 3);
    QVERIFY(large);
    QVERIFY(blockless);
    // Two families whose blocks differ in capacity and in their port widths.
    std::vector<const rsdp::BlockModel*> withBlocks;
    // The loop variable has to be a reference: the pointers collected here must point into
    // cat.families, not at a copy that ends with each pass.
    for (const rsdp::DeviceFamily& f : cat.families)
        if (f.block.hasBlocks())
            withBlocks.push_back(&f.block);
    // Guards the two index accesses that follow.
    QVERIFY(withBlocks.size() >= 2);
    const rsdp::BlockModel& a = *withBlocks[0];
    const rsdp::BlockModel& b = *withBlocks[1];
    // Capacity in bits is depth times width, both taken at the first width.
    QVERIFY(a.depthAt(0) * a.widths[0] != b.depthAt(0) * b.widths[0]);
    QVERIFY(a.readWidths != b.readWidths || a.writeWidths != b.writeWidths);

    const DEV::DeviceArg mx = DEV::DeviceLibrary::find("MX40-CS256-C6");
    QVERIFY(mx.isValid());
    QCOMPARE(mx.device(), QString("MX40"));
    QCOMPARE(mx.family(), QString("Meridian"));
    // The short device name finds the entry too, and the result carries the full id.
    QCOMPARE(DEV::DeviceLibrary::find("MX40").id(), QString("MX40-CS256-C6"));
    QVERIFY(!DEV::DeviceLibrary::find("NOPE").isValid());
}

void tst_Catalogue::badDeviceCatalogue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("syntax") << QByteArray("{\"families\": [") << "offset";
    // The family list is empty, so "Z" can't be resolved. The index in the message counts from 0.
    QTest::newRow("unknown family")
        << QByteArray(R"({"families": [], "devices": [{"id": "A-1", "name": "A", "family": "Z", "blocks": 4}]})")
        << "devices[0]: unknown family";
    // Family F is present here, so the lookup succeeds and the negative count is the one thing
    // left to refuse.
    QTest::newRow("negative blocks")
        << QByteArray(R"({"families": [{"name": "F", "rsdp": null}],
                         "devices": [{"id": "A-1", "name": "A", "family": "F", "blocks": -1}]})")
        << "devices[0]: \"blocks\"";
    // Widths have to double from one entry to the next; 1 to 3 breaks that.
    QTest::newRow("widths not doubling")
        << QByteArray(R"({"families": [{"name": "F", "rsdp": {"addressBits": 10, "widths": [1, 3, 4],
                         "writeWidths": [1], "readWidths": [1]}}]})")
        << "families[0]: each entry";
    // A port width must be one of "widths": 4 is not among 1 and 2.
    QTest::newRow("read width not offered")
        << QByteArray(R"({"families": [{"name": "F", "rsdp": {"addressBits": 10, "widths": [1, 2],
                         "writeWidths": [1], "readWidths": [4]}}]})")
        << "families[0]: \"writeWidths\"";
}

void tst_Catalogue::badDeviceCatalogue()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    const Host::DeviceCatalogue cat = Host::parseDeviceCatalogue(json, "cat.json");
    // The name passed as second argument has to lead the message, so a user can tell which file is
    // meant.
    QVERIFY2(cat.error.startsWith("cat.json: ") && cat.error.contains(expected), qPrintable(cat.error));
    // A failed parse hands back nothing, not even the parts that were good: in the row "negative
    // blocks" family F is valid and must still be absent.
    QVERIFY(cat.devices.empty() && cat.families.empty());
}

// The unsupported list is looked at first and wins. An empty supported list allows the device; one
// with entries must match its name or its family. Matching ignores case and covers the whole text,
// with * for any run of characters.
void tst_Catalogue::supportRule_data()
{
    QTest::addColumn<QStringList>("unsupported");
    QTest::addColumn<QStringList>("supported");
    QTest::addColumn<bool>("result");
    // The device under test: MX40 of the Meridian family.
    QTest::newRow("no lists") << QStringList() << QStringList() << true;
    QTest::newRow("family listed") << QStringList() << QStringList{"Meridian"} << true;
    QTest::newRow("device listed") << QStringList() << QStringList{"MX40"} << true;
    QTest::newRow("other family") << QStringList() << QStringList{"Solstice"} << false;
    QTest::newRow("wildcard") << QStringList() << QStringList{"MX*"} << true;
    // "X40" does occur inside "MX40", but a pattern has to match from the first character on.
    QTest::newRow("wildcard is anchored") << QStringList() << QStringList{"X*"} << false;
    QTest::newRow("case") << QStringList() << QStringList{"meridian"} << true;
    QTest::newRow("unsupported wins") << QStringList{"MX40"} << QStringList{"Meridian"} << false;
    QTest::newRow("unsupported wildcard") << QStringList{"*"} << QStringList() << false;
    QTest::newRow("unsupported other") << QStringList{"SX*"} << QStringList() << true;
    // Taken as a regular expression, "MX.0" would match MX40; the dot has to stand for itself.
    QTest::newRow("regex chars literal") << QStringList() << QStringList{"MX.0"} << false;
}

void tst_Catalogue::supportRule()
{
    QFETCH(QStringList, unsupported);
    QFETCH(QStringList, supported);
    QFETCH(bool, result);
    const DEV::DeviceArg mx = DEV::DeviceLibrary::find("MX40-CS256-C6");
    QCOMPARE(IPCore::isSupported(mx, unsupported, supported), result);
}

// Supplies main() with a QCoreApplication, so no display is needed. The .moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Catalogue)
#include "tst_catalogue.moc"
