// The confirmation that writes nothing, on the real rSDP dialog: what the host
// learns from it (the saved configuration, the generator's argument lines,
// the estimate) and that it leaves the directory as it was.

#include "dialogfixture.h"

#include "host/dryconfirmation.h"
#include "host/estimaterecorder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QtTest>

class tst_DryConfirmation : public QObject
{
    Q_OBJECT
private slots:
    void savesNothing();
    void checksStillRun();
};

void tst_DryConfirmation::savesNothing()
{
    DialogFixture f;
    f.answer.rsdpCount = 7;
    f.answer.lutCount = 3;
    f.setPorts(1024, 8, 256, 32);
    f.widget<QComboBox>("comBoxReadMode")->setCurrentIndex(1);
    // An existing module: a real OK would ask before overwriting it.
    QFile existing(QDir(f.dir.path()).filePath(QStringLiteral("sdp_test_file.v")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    Host::DryConfirmation dry;
    Host::EstimateRecorder recorder;
    QVERIFY(Host::DryConfirmation::active() == &dry);
    QMetaObject::invokeMethod(f.dialog.get(), "accept", Qt::DirectConnection);

    QVERIFY(dry.saved());
    QCOMPARE(dry.path(), QDir(f.dir.path()).filePath(QStringLiteral("sdp_test_file.ipc")));
    QCOMPARE(dry.options().value("DEPTH_A").toInt(), 1024);
    QCOMPARE(dry.options().value("WIDTH_B").toInt(), 32);
    QCOMPARE(dry.options().value("READ").toInt(), 1);
    QCOMPARE(dry.header().value("target_device").toString(), f.device.id());
    QVERIFY(dry.modLines().contains(QStringLiteral("-depth_1 256")));
    QVERIFY(dry.modLines().contains(QStringLiteral("-read_mode pipeline")));
    QVERIFY(recorder.hasRecord());
    QCOMPARE(recorder.last().rsdpCount, 7);
    QCOMPARE(recorder.last().lutCount, 3);
    QCOMPARE(f.catcher.boxes().size(), 0);  // no overwrite question, no failure box
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"sdp_test_file.v"});
    QCOMPARE(QFileInfo(existing.fileName()).size(), 0);
}

// The core's own check still refuses a configuration, and then nothing is saved.
void tst_DryConfirmation::checksStillRun()
{
    DialogFixture f;
    f.setPorts(1000, 8, 256, 32);
    Host::DryConfirmation dry;
    QMetaObject::invokeMethod(f.dialog.get(), "accept", Qt::DirectConnection);
    QVERIFY(!dry.saved());
    QVERIFY(dry.modLines().isEmpty());
    QCOMPARE(f.catcher.boxes().size(), 1);
    QVERIFY(f.catcher.boxes().first().text.startsWith(QStringLiteral("The product")));
    QVERIFY(QDir(f.dir.path()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(tst_DryConfirmation)
#include "tst_dryconfirmation.moc"
