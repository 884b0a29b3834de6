/*
 * Tests the base dialog from which the module generator dialogs derive: file and name checks,
 * opening and creating an instance, and the buttons. Small subclasses stand in for a real core and
 * record which hooks the base class calls. Modal windows would stop the run, so a catcher answers
 * message boxes and an event filter answers the file chooser. Host messages are collected through
 * a sink that is put back afterwards. Widgets are found by object name, so renaming them in the
 * dialog breaks these tests.
 */
#include "ipcore/modulegendialog.h"

#include "dev/devicearg.h"
#include "host/instancelock.h"
#include "host/messageboxcatcher.h"
#include "host/messages.h"
#include "host/pluginloader.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include <unistd.h>

using Host::CaughtBox;
using Host::MessageBoxCatcher;

namespace {

// Records what the base dialog calls of its hooks.
class ProbeDialog : public IPCore::ModuleGenDialog
{
public:
    // The answer that loadConfig() gives; the tests expect setOpening() to hand it on. It must be
    // set before the file is opened.
    bool loadResult = true;
    QStringList loaded;
    // Counts the calls of checkParameters(), to tell whether and how often the dialog asked for an
    // estimate.
    int checks = 0;
    int accepts = 0;
    // When set, accept() only counts and the base version is not run, so the dialog stays open
    // after OK.
    bool overrideAccept = false;

    bool checkParameters() override
    {
        ++checks;
        return true;
    }
    bool loadConfig(const QString& file) override
    {
        // Only the path is kept and the file is not read, so whatever the dialog shows after
        // opening was read by the base class.
        loaded << file;
        return loadResult;
    }
    void accept() override
    {
        // Counted before the base version runs, so a press that is turned away earlier leaves the
        // count unchanged.
        ++accepts;
        if (!overrideAccept)
            IPCore::ModuleGenDialog::accept();
    }
};

// An OK that reports errors on the host's channel, as a failed generation
// does, and then stays open or closes.
class FailingDialog : public IPCore::ModuleGenDialog
{
public:
    int errors = 0;
    bool closes = false;
    void accept() override
    {
        // The texts are numbered from 1: three errors give "fault 1.", "fault 2." and "fault 3.".
        // The full stop keeps "fault 1." from being found within "fault 10.".
        for (int i = 0; i < errors; ++i)
            Host::error(QStringLiteral("fault %1.").arg(i + 1));
        // Calls QDialog directly and skips the accept() of the module dialog, so that closing
        // depends on the flag alone.
        if (closes)
            QDialog::accept();
    }
};

// Runs an action on each widget of type W that is shown while it lives, from
// the event loop that is running once the Show event has passed (for a modal
// dialog, its own loop).
template <typename W>
class ShowWatcher : public QObject
{
public:
    explicit ShowWatcher(std::function<void(W*)> action) : m_action(std::move(action))
    {
        // A filter on the application object sees the events of the widgets before they do, so a
        // dialog that is created deep within a call can be watched without a pointer to it.
        qApp->installEventFilter(this);
    }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* widget = qobject_cast<W*>(watched)) {
                // The widget may be deleted before the queued call runs; the guarded pointer is
                // then null and the action is skipped.
                QPointer<W> guard(widget);
                // The call is queued because a modal dialog gets its Show event before its own
                // loop starts. Acting right here would be too early to answer it. With this object
                // as the receiver, a call still pending is dropped when the watcher is destroyed.
                QMetaObject::invokeMethod(
                    this, [this, guard] { if (guard && guard->isVisible()) m_action(guard); },
                    Qt::QueuedConnection);
            }
        }
        // The base version returns false, so the event goes on to the widget and the dialog is
        // shown as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(W*)> m_action;
};

// Runs the event loop until the work queued so far has run: a zero timer
// started now fires after the zero timers started before it.
bool flushQueued()
{
    bool done = false;
    QTimer::singleShot(0, [&done] { done = true; });
    // Returns false when the wait times out, which is why the callers wrap the call in QVERIFY.
    return QTest::qWaitFor([&done] { return done; });
}

// Collects host messages while it lives.
struct MessageLog {
    QStringList texts;
    Host::MessageSink previous;
    MessageLog()
    {
        // The sink captures this object, so the log must stay where it was created for as long as
        // the sink is installed.
        previous = Host::setMessageSink(
            [this](Host::Severity, const QString& text) { texts << text; });
    }
    // Puts back the sink found at the start. Logs that overlap must therefore end in reverse
    // order, as local variables do.
    ~MessageLog() { Host::setMessageSink(previous); }
};

void writeFile(const QString& path, const QByteArray& content = QByteArray())
{
    QFile f(path);
    // A failing QVERIFY2 returns from this helper only: the test is marked as failed but its
    // function goes on. The macro also needs the helper to return void.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

DEV::DeviceArg mx40()
{
    // The first argument is the full identifier that id() returns, the second the device name that
    // device() returns.
    return DEV::DeviceArg(QStringLiteral("MX40-CS256-C6"), QStringLiteral("MX40"),
                          QStringLiteral("Meridian"), 40);
}

} // namespace

class tst_ModuleGenDialog : public QObject
{
    Q_OBJECT
private slots:
    void checkFileOptions_data();
    void checkFileOptions();
    void unwritableOutputDir();
    void showErrorMsg();
    void checkModuleName_data();
    void checkModuleName();
    void checkFileExisting_data();
    void checkFileExisting();
    void setOpening_data();
    void setOpening();
    void setOpeningUnknownDevice();
    void setOpeningWithoutNames();
    void setOpeningMissingFile();
    void setCreating();
    void newInstanceEstimatesWhenShown();
    void languageIndex_data();
    void languageIndex();
    void coreTextsAndTabs();
    void deviceCanBeSelected();
    void okAndCancel();
    void help();
    void outputDirChooser();
    void failureShownOverTheDialog_data();
    void failureShownOverTheDialog();
    void busyInstanceRefused();
};

void tst_ModuleGenDialog::checkFileOptions_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("dir"); // "ok", "ok/", "missing", "file" or empty
    QTest::addColumn<QStringList>("expected"); // a part of each error, in order

    QTest::newRow("fine") << "m" << "f" << "ok" << QStringList();
    QTest::newRow("trailing slash") << "m" << "f" << "ok/" << QStringList();
    QTest::newRow("empty module") << "" << "f" << "ok" << QStringList{"module name is empty"};
    // A name of blanks counts as empty, since entries are read trimmed.
    QTest::newRow("blank module") << "  " << "f" << "ok" << QStringList{"module name is empty"};
    QTest::newRow("empty file") << "m" << "" << "ok" << QStringList{"file name is empty"};
    QTest::newRow("slash") << "m" << "sub/f" << "ok" << QStringList{"path separator"};
    QTest::newRow("backslash") << "m" << "sub\\f" << "ok" << QStringList{"path separator"};
    QTest::newRow("dot dot") << "m" << "a..b" << "ok" << QStringList{"\"..\""};
    // Dots alone are allowed; only two in a row are refused, as in the row above.
    QTest::newRow("single dots") << "m" << "a.b.c" << "ok" << QStringList();
    // One name can break two rules. "../f" gives two errors, the separator first and then the
    // dots.
    QTest::newRow("traversal") << "m" << "../f" << "ok"
                               << QStringList{"path separator", "\"..\""};
    QTest::newRow("tab") << "m" << "f\tx" << "ok" << QStringList{"control character"};
    QTest::newRow("escape") << "m" << "f\x1b" << "ok" << QStringList{"control character"};
    QTest::newRow("missing dir") << "m" << "f" << "missing" << QStringList{"does not exist"};
    QTest::newRow("dir is a file") << "m" << "f" << "file" << QStringList{"not a directory"};
    QTest::newRow("no dir") << "m" << "f" << "" << QStringList{"output directory is empty"};
    // The problems are gathered, not stopped at the first one, in the order module, file,
    // directory.
    QTest::newRow("all empty") << "" << "" << ""
                               << QStringList{"module name is empty", "file name is empty",
                                              "output directory is empty"};
}

void tst_ModuleGenDialog::checkFileOptions()
{
    QFETCH(QString, module);
    QFETCH(QString, file);
    QFETCH(QString, dir);
    QFETCH(QStringList, expected);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    writeFile(tmp.filePath("plain"));
    // Stays a null string for the row with an empty directory, which none of the branches below
    // matches.
    QString path;
    if (dir == "ok")
        path = tmp.path();
    else if (dir == "ok/")
        path = tmp.path() + "/";
    else if (dir == "missing")
        path = tmp.filePath("missing");
    else if (dir == "file")
        path = tmp.filePath("plain");

    ProbeDialog dlg;
    dlg.setCreating(path, mx40());
    dlg.uiSetModuleName(module);
    dlg.uiSetDefaultFileName(file);
    const QStringList errors = dlg.checkFileOptions();
    // Comparing the sizes first also keeps errors.at(i) within its range in the loop.
    QCOMPARE(errors.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(errors.at(i).contains(expected.at(i)), qPrintable(errors.at(i)));
    if (dir == "missing")
        QVERIFY(errors.first().contains(QDir::toNativeSeparators(path)));
}

void tst_ModuleGenDialog::unwritableOutputDir()
{
    // Root can write in spite of the permission bits, so the directory would not count as
    // unwritable and the test would fail.
    if (::geteuid() == 0)
        QSKIP("permissions do not bind the super-user");
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("ro");
    QVERIFY(QDir().mkdir(dir));
    // Reading and entering stay allowed, so that writing is the one thing that can fail.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    ProbeDialog dlg;
    dlg.setCreating(dir, mx40());
    dlg.uiSetModuleName("m");
    dlg.uiSetDefaultFileName("f");
    const QStringList errors = dlg.checkFileOptions();
    // The permissions are put back before the checks, because a failing check returns at once and
    // would skip this line.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains("cannot be written"));
}

void tst_ModuleGenDialog::showErrorMsg()
{
    MessageBoxCatcher catcher;
    ProbeDialog dlg;
    dlg.showErrorMsg({});
    // An empty list of errors shows no box at all, so callers may pass on the result of a check as
    // it is.
    QVERIFY(catcher.boxes().isEmpty());

    dlg.showErrorMsg({"first problem", "second problem"});
    // Two problems share one box; the user does not have to dismiss them one by one.
    QCOMPARE(catcher.boxes().size(), 1);
    const CaughtBox box = catcher.boxes().first();
    QCOMPARE(box.title, QStringLiteral("Error"));
    QVERIFY(box.text.contains("first problem"));
    QVERIFY(box.text.contains("second problem"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void tst_ModuleGenDialog::checkModuleName_data()
{
    QTest::addColumn<QString>("name");
    // 0 stands for Verilog and 1 for VHDL, as in the combo box of the dialog.
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("ok");

    QTest::newRow("plain verilog") << "rsdp_ram" << 0 << true;
    QTest::newRow("plain vhdl") << "rsdp_ram" << 1 << true;
    QTest::newRow("leading digit") << "1ram" << 0 << false;
    QTest::newRow("leading digit vhdl") << "1ram" << 1 << false;
    QTest::newRow("blank inside") << "my ram" << 0 << false;
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("verilog keyword") << "module" << 0 << false;
    // Only the keywords of the chosen language are refused: "module" is a valid VHDL name, and
    // "entity" a valid Verilog one.
    QTest::newRow("verilog keyword in vhdl") << "module" << 1 << true;
    QTest::newRow("vhdl keyword") << "entity" << 1 << false;
    // VHDL ignores case, so a keyword in capitals is still a keyword.
    QTest::newRow("vhdl keyword, other case") << "ENTITY" << 1 << false;
    QTest::newRow("vhdl keyword in verilog") << "entity" << 0 << true;
    // VHDL allows neither two underscores in a row nor one at the end; Verilog has no such rule.
    QTest::newRow("double underscore vhdl") << "a__b" << 1 << false;
    QTest::newRow("double underscore verilog") << "a__b" << 0 << true;
    QTest::newRow("trailing underscore vhdl") << "ram_" << 1 << false;
}

void tst_ModuleGenDialog::checkModuleName()
{
    QFETCH(QString, name);
    QFETCH(int, language);
    QFETCH(bool, ok);

    MessageBoxCatcher catcher;
    ProbeDialog dlg;
    dlg.uiSetModuleName(name);
    dlg.uiSetLanguageIndex(language);
    QCOMPARE(dlg.checkModuleName(), ok);
    // checkModuleName() shows the box itself. A good name must show none, a bad one exactly one.
    QCOMPARE(catcher.boxes().size(), ok ? 0 : 1);
    if (!ok) {
        const CaughtBox box = catcher.boxes().first();
        QCOMPARE(box.title, QStringLiteral("Error"));
        // The refused name is quoted in the text; for the empty row this looks for a bare pair of
        // quotes.
        QVERIFY(box.text.contains("\"" + name.trimmed() + "\""));
        QVERIFY(box.text.contains(language == 0 ? "Verilog" : "VHDL"));
        // The reason follows the first line.
        QVERIFY(box.text.section('\n', 1).trimmed().size() > 0);
    }
}

void tst_ModuleGenDialog::checkFileExisting_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("answerYes"); // else the box's default answer
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("asked");

    QTest::newRow("nothing there") << 0 << QStringList() << false << true << false;
    QTest::newRow("module file, default") << 0 << QStringList{"top.v"} << false << false << true;
    QTest::newRow("module file, yes") << 0 << QStringList{"top.v"} << true << true << true;
    QTest::newRow("second vhdl file") << 1 << QStringList{"top_tmp.vhd"} << false << false
                                      << true;
    // The configuration file counts like a generated one: its presence alone leads to the
    // question.
    QTest::newRow("config file") << 0 << QStringList{"top.ipc"} << false << false << true;
    QTest::newRow("all three, yes") << 1 << QStringList{"top.vhd", "top_tmp.vhd", "top.ipc"}
                                    << true << true << true;
    // The other language's module and template, and a data file that a
    // VHDL module does not read, are removed: asked as well.
    QTest::newRow("other language's file") << 0 << QStringList{"top.vhd", "top_tmp.vhd"}
                                           << false << false << true;
    QTest::newRow("other language's file, yes") << 1 << QStringList{"top.v", "top_tmp.v"}
                                                << true << true << true;
    QTest::newRow("verilog data file") << 0 << QStringList{"top.v.memh"} << false << false
                                       << true;
    // The same data file is overwritten for Verilog in the row above but removed for VHDL, so the
    // question is asked in both cases with different wording.
    QTest::newRow("verilog data file, vhdl") << 1 << QStringList{"top.v.memh"} << false << false
                                             << true;
    // Neither another base name nor the bare name without an ending belongs to the instance "top",
    // so nothing is asked.
    QTest::newRow("other instance") << 0 << QStringList{"other.v", "top"} << false << true
                                    << false;
}

void tst_ModuleGenDialog::checkFileExisting()
{
    QFETCH(int, language);
    QFETCH(QStringList, existing);
    QFETCH(bool, answerYes);
    QFETCH(bool, result);
    QFETCH(bool, asked);

    QTemporaryDir tmp;
    for (const QString& f : existing)
        writeFile(tmp.filePath(f));

    MessageBoxCatcher catcher;
    // Without a policy the box gets its default answer. That is No, so the rows without a yes
    // expect false.
    if (answerYes)
        catcher.setPolicy([](const CaughtBox&) { return QMessageBox::Yes; });
    ProbeDialog dlg;
    dlg.setCreating(tmp.path(), mx40());
    dlg.uiSetDefaultFileName("top");
    dlg.uiSetLanguageIndex(language);
    QCOMPARE(dlg.checkFileExisting(), result);
    QCOMPARE(catcher.boxes().size(), asked ? 1 : 0);
    if (asked) {
        const CaughtBox box = catcher.boxes().first();
        QCOMPARE(box.title, QStringLiteral("Overwrite"));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default, so that pressing Enter by habit does not overwrite files.
        QCOMPARE(box.defaultButton, QMessageBox::No);
        for (const QString& f : existing)
            QVERIFY2(box.text.contains(QDir::toNativeSeparators(tmp.filePath(f))),
                     qPrintable(box.text));
        // Each file under what becomes of it.
        const QString& f = existing.first();
        // No row mixes the two groups, so its first file decides. For Verilog "top.vhd" is to be
        // removed; for VHDL "top.v.memh" is, while the same file under Verilog already exists and
        // is replaced.
        const bool removal = language == 0 ? f.endsWith(".vhd")
                                           : f.endsWith(".v") || f.endsWith(".v.memh");
        QCOMPARE(box.text.contains("will be removed"), removal);
        QCOMPARE(box.text.contains("already exist"), !removal);
    }
}

void tst_ModuleGenDialog::setOpening_data()
{
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("loadResult");
    QTest::newRow("relative, loads") << false << true;
    QTest::newRow("absolute, loads") << true << true;
    QTest::newRow("refused") << false << false;
}

void tst_ModuleGenDialog::setOpening()
{
    QFETCH(bool, absolute);
    QFETCH(bool, loadResult);

    QTemporaryDir tmp;
    const QString ipc = tmp.filePath("inst1.ipc");
    {
        // The block destroys the settings object, which writes the file, before the dialog opens
        // it.
        QSettings s(ipc, QSettings::IniFormat);
        s.setValue("target_device", "MX40-CS256-C6");
        s.setValue("type", "RAM_SDP");
        s.setValue("version", "3.0");
        s.setValue("file", "inst1");
        s.setValue("module", "my_ram");
        // This key goes into a section of its own, while the keys without a prefix go into the
        // general one.
        s.setValue("Config/LANG", 1);
    }
    MessageLog log;
    ProbeDialog dlg;
    // These values differ from those in the file, so the checks below show that the file replaced
    // them.
    dlg.uiSetModuleName("default_module");
    dlg.uiSetDefaultFileName("default_file");
    dlg.loadResult = loadResult;

    QCOMPARE(dlg.setOpening(tmp.path(), absolute ? ipc : QStringLiteral("inst1.ipc")),
             loadResult);
    // The hook gets the full path once, whether the name was given as relative or absolute.
    QCOMPARE(dlg.loaded, QStringList{ipc});
    // The names, path and device are taken over even in the row where loadConfig() refuses the
    // file.
    QCOMPARE(dlg.fileName(), QStringLiteral("inst1"));
    QCOMPARE(dlg.moduleName(), QStringLiteral("my_ram"));
    QCOMPARE(dlg.createPath(), tmp.path());
    QCOMPARE(dlg.device().id(), QStringLiteral("MX40-CS256-C6"));
    // The file holds only the identifier, so the device name has to be looked up from it.
    QCOMPARE(dlg.device().device(), QStringLiteral("MX40"));
    QVERIFY(dlg.findChild<QLabel*>("labelDevice")->text().contains("MX40-CS256-C6"));
    QVERIFY2(log.texts.isEmpty(), qPrintable(log.texts.join('\n')));
    // Opening does not itself ask for an estimate.
    QCOMPARE(dlg.checks, 0);
}

void tst_ModuleGenDialog::setOpeningUnknownDevice()
{
    QTemporaryDir tmp;
    const QString ipc = tmp.filePath("x.ipc");
    {
        QSettings s(ipc, QSettings::IniFormat);
        s.setValue("version", "3.0");
        s.setValue("file", "x");
        s.setValue("module", "x");
        s.setValue("target_device", "ZZ9-NOPE");
    }
    MessageLog log;
    ProbeDialog dlg;
    QVERIFY(dlg.setOpening(tmp.path(), "x.ipc"));
    // An unknown device is reported once, with the identifier and the file, but it does not make
    // opening fail.
    QCOMPARE(log.texts.size(), 1);
    QVERIFY(log.texts.first().contains("ZZ9-NOPE"));
    QVERIFY(log.texts.first().contains(QDir::toNativeSeparators(ipc)));
    // The identifier stays, so that it is shown and saved again.
    QCOMPARE(dlg.device().id(), QStringLiteral("ZZ9-NOPE"));
    QVERIFY(dlg.findChild<QLabel*>("labelDevice")->text().contains("ZZ9-NOPE"));
}

void tst_ModuleGenDialog::setOpeningWithoutNames()
{
    QTemporaryDir tmp;
    const QString ipc = tmp.filePath("legacy.ipc");
    {
        QSettings s(ipc, QSettings::IniFormat);
        s.setValue("version", "3.0");
    }
    MessageLog log;
    ProbeDialog dlg;
    dlg.uiSetModuleName("default_module");
    // Gives the dialog a device first, so that the test can see it survive a file that names none.
    dlg.setCreating(QString(), mx40());
    QVERIFY(dlg.setOpening(tmp.path(), "legacy.ipc"));
    // Without a "file" key the name comes from the file itself: "legacy.ipc" gives "legacy". The
    // module name has no such source and keeps its earlier value.
    QCOMPARE(dlg.fileName(), QStringLiteral("legacy"));
    QCOMPARE(dlg.moduleName(), QStringLiteral("default_module"));
    // No target_device: said so, and the device stays.
    QCOMPARE(log.texts.size(), 1);
    QVERIFY(log.texts.first().contains("target_device"));
    QCOMPARE(dlg.device().id(), mx40().id());
}

void tst_ModuleGenDialog::setOpeningMissingFile()
{
    QTemporaryDir tmp;
    MessageLog log;
    ProbeDialog dlg;
    // The probe does not look at the disk, so it has to be told to refuse.
    dlg.loadResult = false;
    QVERIFY(!dlg.setOpening(tmp.path(), "gone.ipc"));
    // The hook is still called for a file that is not there, and the base class adds a single
    // message with the full path.
    QCOMPARE(dlg.loaded, QStringList{tmp.filePath("gone.ipc")});
    QCOMPARE(log.texts.size(), 1);
    QVERIFY(log.texts.first().contains(QDir::toNativeSeparators(tmp.filePath("gone.ipc"))));
}

void tst_ModuleGenDialog::setCreating()
{
    QTemporaryDir tmp;
    ProbeDialog dlg;
    // The directory "sub" is never created, so the path has to be tidied as text, without asking
    // the disk.
    dlg.setCreating(tmp.path() + "/sub/../", mx40());
    QCOMPARE(dlg.createPath(), tmp.path());
    QCOMPARE(dlg.device().id(), QStringLiteral("MX40-CS256-C6"));
    QCOMPARE(dlg.device().device(), QStringLiteral("MX40"));
    QVERIFY(dlg.findChild<QLabel*>("labelDevice")->text().contains("MX40-CS256-C6"));
    QVERIFY(dlg.loaded.isEmpty());

    // What the user types counts, in native or forward separators.
    dlg.findChild<QLineEdit*>("editOutputDir")->setText(QDir::toNativeSeparators(tmp.path()) + "/");
    QCOMPARE(dlg.createPath(), tmp.path());
}

void tst_ModuleGenDialog::newInstanceEstimatesWhenShown()
{
    QTemporaryDir tmp;
    {
        ProbeDialog created;
        created.setCreating(tmp.path(), mx40());
        created.show();
        // The estimate comes from the event loop after the dialog is shown, so the check is
        // repeated until the count is reached.
        QTRY_COMPARE(created.checks, 1);
        created.hide();
        created.show();
        // A second estimate would also come late. The loop runs first, or the count of 1 could
        // hold merely because the call was still waiting.
        QVERIFY(flushQueued());
        QCOMPARE(created.checks, 1);
    }
    {
        const QString ipc = tmp.filePath("o.ipc");
        // The unnamed settings object ends with this statement and so writes the file before it is
        // opened.
        QSettings(ipc, QSettings::IniFormat).setValue("target_device", "MX40-CS256-C6");
        ProbeDialog opened;
        QVERIFY(opened.setOpening(tmp.path(), "o.ipc"));
        opened.show();
        QVERIFY(flushQueued());
        // An opened instance is not estimated on showing, unlike a new one.
        QCOMPARE(opened.checks, 0);
    }
}

void tst_ModuleGenDialog::languageIndex_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::newRow("verilog") << 0 << 0 << int(IPCore::Verilog);
    QTest::newRow("vhdl") << 1 << 1 << int(IPCore::VHDL);
    // Any value other than 0 in these rows ends as VHDL: both 5 and -1 give index 1.
    QTest::newRow("other value") << 5 << 1 << int(IPCore::VHDL);
    QTest::newRow("negative") << -1 << 1 << int(IPCore::VHDL);
}

void tst_ModuleGenDialog::languageIndex()
{
    QFETCH(int, set);
    QFETCH(int, index);
    QFETCH(int, type);

    ProbeDialog dlg;
    QCOMPARE(dlg.uiLanguageIndex(), 0);
    QCOMPARE(dlg.fileType(), IPCore::Verilog);
    dlg.uiSetLanguageIndex(set);
    QCOMPARE(dlg.uiLanguageIndex(), index);
    QCOMPARE(int(dlg.fileType()), type);

    // The user's choice in the combo box is the same index.
    auto* combo = dlg.findChild<QComboBox*>("comboLanguage");
    QCOMPARE(combo->currentText(), index == 0 ? QStringLiteral("Verilog") : QStringLiteral("VHDL"));
    // Swaps 0 and 1, so each row also tests a change by the user to the other language.
    combo->setCurrentIndex(1 - index);
    QCOMPARE(dlg.uiLanguageIndex(), 1 - index);
    QCOMPARE(dlg.fileType(), index == 0 ? IPCore::VHDL : IPCore::Verilog);
}

void tst_ModuleGenDialog::coreTextsAndTabs()
{
    ProbeDialog dlg;
    dlg.uiSetLabelText("Semi-Dual-Port Block RAM");
    dlg.uiSetModuleName("rsdp_ram");
    dlg.uiSetDefaultFileName("rsdp_file");
    auto* page = new QWidget;
    dlg.uiAddTab(page, "Options");

    QCOMPARE(dlg.findChild<QLabel*>("labelCatalogue")->text(),
             QStringLiteral("Semi-Dual-Port Block RAM"));
    QCOMPARE(dlg.moduleName(), QStringLiteral("rsdp_ram"));
    QCOMPARE(dlg.fileName(), QStringLiteral("rsdp_file"));
    auto* tabs = dlg.findChild<QTabWidget*>("tabWidget");
    // The dialog has one tab of its own, so the added page is the second, at index 1.
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->widget(1), page);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Options"));
    // The page was made without a parent. As a descendant of the dialog it is now deleted along
    // with it, so the test must not delete it.
    QVERIFY(dlg.isAncestorOf(page));

    // Entries are read without surrounding blanks.
    dlg.findChild<QLineEdit*>("editModuleName")->setText("  top  ");
    QCOMPARE(dlg.moduleName(), QStringLiteral("top"));
}

// The target device is text the user can select with the mouse, as soon as
// the mouse comes over it.
void tst_ModuleGenDialog::deviceCanBeSelected()
{
    ProbeDialog dlg;
    dlg.setCreating(QDir::tempPath(), mx40());
    dlg.show();
    // The label gets its final size only with the layout of the shown window, and the drag points
    // below are computed from that size.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* label = dlg.findChild<QLabel*>("labelDevice");
    QVERIFY(label->isVisible());
    // Two pixels in from each edge, at half height: the drag runs across the whole line of text.
    const QPoint left(2, label->height() / 2);
    const QPoint right(label->width() - 2, label->height() / 2);

    // The enter event must come first, because the selection has to be possible from the moment
    // the mouse is over the label.
    QEnterEvent enter(left, label->mapTo(&dlg, left), label->mapToGlobal(left));
    QApplication::sendEvent(label, &enter);
    QMouseEvent press(QEvent::MouseButtonPress, left, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    // A move has no button of its own but reports the left one as held; that is what makes it a
    // drag. The release below is the reverse.
    QMouseEvent move(QEvent::MouseMove, right, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, right, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(label, &release);
    QVERIFY(label->hasSelectedText());
    // The selection has to start at the start of the text, which shows that the press at the left
    // edge was taken as its beginning.
    QVERIFY(label->text().startsWith(label->selectedText().left(4)));
}

void tst_ModuleGenDialog::okAndCancel()
{
    ProbeDialog dlg;
    // Keeps the base accept() from running, so that the first press shows what the button alone
    // does.
    dlg.overrideAccept = true;
    auto* box = dlg.findChild<QDialogButtonBox*>("buttonBox");
    dlg.show();
    box->button(QDialogButtonBox::Ok)->click();
    // OK reaches the core's accept(); the core decides whether to close.
    QCOMPARE(dlg.accepts, 1);
    QVERIFY(dlg.isVisible());

    dlg.overrideAccept = false;
    box->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());

    // Shown again so that Cancel has something to close, and so that the result must change from
    // accepted to rejected.
    dlg.show();
    box->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
}

void tst_ModuleGenDialog::help()
{
    QTemporaryDir tmp;
    const QString doc = tmp.filePath("help.html");
    writeFile(doc, "<html><body><h1>rSDP help</h1></body></html>");

    MessageBoxCatcher catcher;
    ProbeDialog dlg;
    QPushButton* helpButton =
        dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Help);
    dlg.show();
    QVERIFY(!helpButton->isEnabled());  // no help document set
    dlg.hide();

    dlg.helpFile = doc;
    // The document was set while the dialog was hidden, and the button is checked once it has been
    // shown again.
    dlg.show();
    QVERIFY(helpButton->isEnabled());
    helpButton->click();
    // The browser is found below the dialog, but its window is what is checked, since the help is
    // shown in a viewer.
    auto* browser = dlg.findChild<QTextBrowser*>("helpBrowser");
    QVERIFY(browser);
    QVERIFY(browser->window()->isVisible());
    QCOMPARE(browser->source(), QUrl::fromLocalFile(doc));
    QVERIFY(browser->toPlainText().contains("rSDP help"));
    QVERIFY(catcher.boxes().isEmpty());

    // A relative name lies in the plug-in directory; a missing file is reported by path.
    dlg.helpFile = "no_such_help.html";
    // The dialog was not shown again, so the button is still enabled and the click must cope with
    // a file that is not there.
    helpButton->click();
    QCOMPARE(catcher.boxes().size(), 1);
    const QString expected = QDir::toNativeSeparators(
        QDir::cleanPath(Host::PluginLoader::defaultPluginDir() + "/no_such_help.html"));
    QVERIFY2(catcher.boxes().first().text.contains(expected),
             qPrintable(catcher.boxes().first().text));
}

void tst_ModuleGenDialog::outputDirChooser()
{
    QTemporaryDir tmp;
    const QString chosen = tmp.filePath("out");
    QVERIFY(QDir().mkdir(chosen));

    ProbeDialog dlg;
    dlg.setCreating(tmp.path(), mx40());
    dlg.show();
    // The chooser is answered from its own modal loop, once it is shown: the
    // answer is queued when the chooser's Show event passes.
    QString startDir;
    // Counted so that a chooser that did not appear, or came twice, fails the test.
    int choosers = 0;
    ShowWatcher<QFileDialog> watcher([&](QFileDialog* fd) {
        ++choosers;
        startDir = QDir(fd->directory()).absolutePath();
        // Typed as a whole path: selectFile() would depend on whether the
        // chooser's file model, which loads in a thread, has listed it yet.
        auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Without the field the chooser is cancelled. Left open, its modal loop would hold the
        // click below and the test would hang.
        if (!name)
            return fd->reject();
        name->setText(chosen);
        // accept() is protected in QFileDialog, so it is called by name. The direct connection
        // runs it at once, while the dialog is known to be alive.
        QMetaObject::invokeMethod(fd, "accept", Qt::DirectConnection);
    });
    // The click returns only when the chooser has closed, so the values set by the watcher can be
    // checked right away.
    dlg.findChild<QToolButton*>("btnBrowseOutputDir")->click();
    QCOMPARE(choosers, 1);
    QCOMPARE(startDir, tmp.path());
    QCOMPARE(dlg.createPath(), chosen);
}

void tst_ModuleGenDialog::failureShownOverTheDialog_data()
{
    QTest::addColumn<int>("errors");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("boxes");
    QTest::newRow("one error, stays open") << 1 << false << 1;
    QTest::newRow("ten errors") << 10 << false << 1;
    // Twelve errors still give one box: the first ten in full and then a count of 2 more.
    QTest::newRow("twelve errors: ten and a count") << 12 << false << 1;
    QTest::newRow("no error") << 0 << false << 0;
    // A dialog that closes counts as a success, so the error stays in the log and no box is shown.
    QTest::newRow("an error, but accepted") << 1 << true << 0;
}

// When OK leaves the dialog open after the host reported errors, one box
// over the dialog lists them (the first ten), and the log still has them all.
void tst_ModuleGenDialog::failureShownOverTheDialog()
{
    QFETCH(int, errors);
    QFETCH(bool, closes);
    QFETCH(int, boxes);

    MessageLog log;
    MessageBoxCatcher catcher;
    FailingDialog dlg;
    dlg.errors = errors;
    dlg.closes = closes;
    dlg.show();
    dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.isVisible(), !closes);
    // The box does not take messages away from the host: all of them still reach the sink, also
    // beyond the tenth.
    QCOMPARE(log.texts.size(), errors);
    QCOMPARE(catcher.boxes().size(), boxes);
    if (!boxes)
        return;
    const CaughtBox box = catcher.boxes().first();
    QCOMPARE(box.title, QStringLiteral("Warning"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // With twelve errors, i runs from 0 to 11: "fault 1." to "fault 10." must be in the text,
    // "fault 11." and "fault 12." must not.
    for (int i = 0; i < errors; ++i)
        QCOMPARE(box.text.contains(QStringLiteral("fault %1.").arg(i + 1)), i < 10);
    QCOMPARE(box.text.contains(QStringLiteral("2 more")), errors == 12);

    // Errors from before the press are not the press's.
    catcher.clear();
    // The second press reports nothing, so a box now could only come from errors kept since the
    // first one.
    dlg.errors = 0;
    dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    QVERIFY(catcher.boxes().isEmpty());
}

// OK on an instance that another process holds (a proof or a regenerate run
// from the command line) is refused at once with the holder named, instead
// of freezing the window until that process ends; once it has, OK works.
void tst_ModuleGenDialog::busyInstanceRefused()
{
    QTemporaryDir tmp;
    MessageBoxCatcher catcher;
    ProbeDialog dlg;
    // The dialog has to stay open after the press that works, and the count alone shows that
    // accept() was reached.
    dlg.overrideAccept = true;
    dlg.setCreating(tmp.path(), mx40());
    dlg.findChild<QLineEdit*>("editFileName")->setText("inst");
    const QString instance = tmp.filePath("inst.ipc");
    QProcess holder;
    // The lock is held by a real second process, so that the refusal can name a process other than
    // this one.
    holder.start(QStringLiteral(LOCKHOLDER_EXE), {Host::InstanceLock::lockFileOf(instance)});
    QVERIFY(holder.waitForStarted());
    // Waits for a whole line, since output may arrive in pieces. The line is printed once the lock
    // is held, so the press cannot come too early.
    while (!holder.canReadLine())
        QVERIFY(holder.waitForReadyRead(-1));
    QCOMPARE(holder.readLine(), QByteArray("locked\n"));

    dlg.show();
    auto* ok = dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    ok->click();
    // The refusal comes before accept(), so the core does not start any work on the busy instance.
    QCOMPARE(dlg.accepts, 0);
    QVERIFY(dlg.isVisible());
    QCOMPARE(catcher.boxes().size(), 1);
    const QString text = catcher.boxes().first().text;
    QVERIFY2(text.contains(QStringLiteral("process %1").arg(holder.processId())), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(instance)), qPrintable(text));

    // A line on its input makes the holder end. Waiting for the end of the process ensures that
    // the lock is free before the next press.
    holder.write("\n");
    QVERIFY(holder.waitForFinished(-1));
    catcher.clear();
    ok->click();
    // The same dialog works after the refusal, without being reopened.
    QCOMPARE(dlg.accepts, 1);
    QVERIFY(catcher.boxes().isEmpty());
}

// Uses the main function with a QApplication, since these tests create widgets.
QTEST_MAIN(tst_ModuleGenDialog)
#include "tst_modulegendialog.moc"
