/*
 * Fills in the generator's dialog in this process and checks what accept() leaves behind: the .ipc
 * and .mod files, the module and its template, the editors asked for, the project's file list and
 * the message boxes shown. Creation starts from setCreating(), loading from setOpening() on an
 * .ipc that an earlier dialog or the test itself wrote. accept() checks first, then writes the
 * .ipc, then the .mod, then runs the generator, so the failure tests tell from the files present
 * how far it got. The current project is shared by the whole process, and cleanup() closes it
 * between rows.
 */
#include "dialogfixture.h"
#include "messagelog.h"

#include "core/projectmanager.h"
#include "host/modgenhook.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Only the one empty piece that a final newline leaves is dropped: "a\nb\n" gives two lines, while
// "a\n\n" gives "a" and an empty one. A file that cannot be opened gives an empty list, so a
// missing file fails the caller's comparison.
QStringList readLines(const QString& path)
{
    QFile f(path);
    // Opened without QIODevice::Text, so a carriage return would stay in the line and show up in
    // the comparison.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The file is closed, and its content flushed, when f goes out of scope, so a dialog can read it
// as soon as this returns.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Directories are listed along with files, sorted by name, so that a stray directory left by a
// refused accept() is noticed as well.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

DEV::DeviceArg mx40() { return DEV::DeviceLibrary::find(QStringLiteral("MX40-CS256-C6")); }

// Translates the read modes of the options form, as an installed translation would.
class ReadModeTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) == "ModRsdp::Ram_Rsdp_Config" && QByteArray(source) == "Pipeline")
            return QStringLiteral("Fliessband");
        if (QByteArray(context) == "ModRsdp::Ram_Rsdp_Config" && QByteArray(source) == "Bypass")
            return QStringLiteral("Umgehung");
        // A null string means "no translation here", and Qt then falls back to the source text;
        // the other labels of the form stay as they are.
        return QString();
    }
    // The base class answers true while no translation data is loaded, and installTranslator()
    // treats such a translator as an empty one. This one has its texts in code, so it must say
    // otherwise.
    bool isEmpty() const override { return false; }
};

} // namespace

class tst_Outputs : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every data row, not just after every test. A project left open would change the
    // next row's result, since it decides how a loaded memory file path is shown.
    void cleanup() { Core::ProjectManager::closeProject(); }
    void typicalCreation_data();
    void typicalCreation();
    void reopenRestoresWidgets();
    void refusedVersions_data();
    void refusedVersions();
    void refusedSerializedValues_data();
    void refusedSerializedValues();
    void loadedValues_data();
    void loadedValues();
    void memoryFilePaths_data();
    void memoryFilePaths();
    void memoryFileLines();
    void stopsBeforeWriting_data();
    void stopsBeforeWriting();
    void stopsAfterConfigFile_data();
    void stopsAfterConfigFile();
    void unwritableConfigFileStops();
    void generatorSuccessWithoutModule();
    void generatorSuccessWithoutTemplate();
    void translatedReadModeKeepsLines();
};

void tst_Outputs::typicalCreation_data()
{
    // The index set on the form is also the number expected back as LANG in the .ipc file.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("ext");
    QTest::newRow("verilog") << 0 << "v";
    QTest::newRow("vhdl") << 1 << "vhd";
}

void tst_Outputs::typicalCreation()
{
    QFETCH(int, language);
    QFETCH(QString, ext);
    QTemporaryDir root;
    // The space in the name checks that the -path line carries the directory as it is, without
    // quotes.
    const QString out = root.filePath("out dir");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(Core::ProjectManager::createProject(root.filePath("design.ipproj")));

    DialogFixture f;
    f.dialog->setCreating(out, mx40());
    f.dialog->uiSetLanguageIndex(language);
    // Both ports must hold the same number of bits: 1024 x 8 and 256 x 32 are both 8192. The last
    // argument selects the pipeline read mode, expected below as READ=1.
    f.setPorts(1024, 8, 256, 32, true);
    f.dialog->accept();
    QVERIFY2(f.catcher.boxes().isEmpty(), qPrintable(f.boxTexts().join('\n')));
    QCOMPARE(f.dialog->result(), int(QDialog::Accepted));

    const QString base = out + "/rsdp_ram";
    QSettings ipc(base + ".ipc", QSettings::IniFormat);
    QCOMPARE(ipc.value("version").toString(), QString("3.0"));
    QCOMPARE(ipc.value("target_device").toString(), QString("MX40-CS256-C6"));
    QCOMPARE(ipc.value("type").toString(), QString("RAM_SDP"));
    QCOMPARE(ipc.value("file").toString(), QString("rsdp_ram"));
    QCOMPARE(ipc.value("module").toString(), QString("rsdp_ram"));
    ipc.beginGroup("Config");
    // The whole key list is compared, so an extra key fails too. MEM_FILE and DIMENSION_MATCH are
    // absent because no memory file was given.
    QCOMPARE(ipc.childKeys(), QStringList({"DEPTH_A", "DEPTH_B", "LANG", "READ", "RESET_MODE",
                                           "WIDTH_A", "WIDTH_B"}));
    QCOMPARE(ipc.value("LANG").toInt(), language);
    QCOMPARE(ipc.value("DEPTH_A").toInt(), 1024);
    QCOMPARE(ipc.value("WIDTH_B").toInt(), 32);
    QCOMPARE(ipc.value("READ").toInt(), 1);
    QCOMPARE(ipc.value("RESET_MODE").toString(), QString("true"));

    const QStringList mod = readLines(base + ".mod");
    // All 13 lines in their fixed order. What the .ipc file holds as LANG 0 or 1, READ 1 and
    // RESET_MODE true is spelled here as verilog or vhdl, pipeline and sync.
    QCOMPARE(mod, QStringList({IPCore::modfileHeader(mx40()), "-mod_name rsdp_ram",
                               "-file_name rsdp_ram", "-path " + out + "/", "-type RAM_SDP",
                               "-file_type " + QString(language ? "vhdl" : "verilog"),
                               "-depth_0 1024", "-depth_1 256", "-width_0 8", "-width_1 32",
                               "-read_mode pipeline", "-reset_mode sync", "-revision true"}));

    QVERIFY(QFile::exists(base + "." + ext));
    QVERIFY(QFile::exists(base + "_tmp." + ext));
    // The module is opened before the template, and only the module joins the project.
    QCOMPARE(f.editors, QStringList({base + "." + ext, base + "_tmp." + ext}));
    QCOMPARE(Core::ProjectManager::currentProject()->files(), QStringList{base + "." + ext});
}

// The values differ from the form's defaults and from one another (64 x 4 and 8 x 32, both 256
// bits), so a widget that is not restored, or is restored from the other port's key, shows up.
void tst_Outputs::reopenRestoresWidgets()
{
    QTemporaryDir out;
    const QString mi = out.filePath("init.mi");
    writeFile(mi, "0\n");
    {
        // The first dialog is destroyed at the end of this block, so the second can have its
        // values only from the file.
        DialogFixture f;
        f.dialog->setCreating(out.path(), mx40());
        f.dialog->uiSetLanguageIndex(1);
        f.setPorts(64, 4, 8, 32, true);
        f.radio("radioAsync")->setChecked(true);
        f.radio("radioDimensionMatchB")->setChecked(true);
        f.memFile()->setText(mi);
        f.dialog->accept();
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    }
    DialogFixture g;
    QVERIFY(g.dialog->setOpening(out.path(), out.filePath("rsdp_ram.ipc")));
    QCOMPARE(g.dialog->uiLanguageIndex(), 1);
    QCOMPARE(g.spin("spinBoxDepthA")->value(), 64);
    QCOMPARE(g.spin("spinBoxWidthA")->value(), 4);
    QCOMPARE(g.spin("spinBoxDepthB")->value(), 8);
    QCOMPARE(g.spin("spinBoxWidthB")->value(), 32);
    QCOMPARE(g.readMode()->currentIndex(), 1);
    QVERIFY(g.radio("radioAsync")->isChecked() && !g.radio("radioSync")->isChecked());
    QVERIFY(g.radio("radioDimensionMatchB")->isChecked());
    // Stored relative to the output directory; without a project it is shown so.
    QCOMPARE(g.memFile()->text(), QString("init.mi"));
    QVERIFY(g.estimates >= 1); // the loaded parameters were estimated
}

// The version is compared as text: "3.00" and "3" equal 3.0 as numbers and are refused all the
// same.
void tst_Outputs::refusedVersions_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("3.00") << QByteArray("version=3.00\n[Config]\nDEPTH_A=64\n");
    QTest::newRow("3") << QByteArray("version=3\n[Config]\nDEPTH_A=64\n");
    QTest::newRow("2.0") << QByteArray("version=2.0\n[Config]\nDEPTH_A=64\n");
    QTest::newRow("absent") << QByteArray("[Config]\nDEPTH_A=64\n");
    // Inside a group the key is Config/version, which does not count as the file's version.
    QTest::newRow("in Config only") << QByteArray("[Config]\nversion=3.0\nDEPTH_A=64\n");
    // A null array, as opposed to an empty one, tells refusedVersions() to write no file at all.
    QTest::newRow("missing file") << QByteArray();
}

void tst_Outputs::refusedVersions()
{
    QFETCH(QByteArray, content);
    QTemporaryDir out;
    const QString path = out.filePath("x.ipc");
    if (!content.isNull())
        writeFile(path, content);
    DialogFixture f;
    QVERIFY(!f.dialog->setOpening(out.path(), path));
    QCOMPARE(f.boxTexts(), QStringList{"Error: This version of specified IP Config file is "
                                       "incompatible with current IP Core Generator."});
    QCOMPARE(f.catcher.boxes().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Still the default, though the files say 64: a refused file must not change the form, nor
    // start an estimate.
    QCOMPARE(f.spin("spinBoxDepthA")->value(), 2);
    QCOMPARE(f.estimates, 0);
}

// A value that QSettings would read as a QDataStream of its own: refused
// before it is read, whatever key holds it, so that a crafted file cannot
// make the read allocate without bound.
void tst_Outputs::refusedSerializedValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    // The doubled backslashes put the escape sequences into the file as text, the form in which
    // QSettings stores such values.
    QTest::newRow("huge list") << QByteArray(
        "version=3.0\n[Config]\nDEPTH_A=64\n"
        "WIDTH_B=@Variant(\\0\\0\\0\\xa8x7f\\0\\0\\0\\x18QList)\n") << 4;
    // QSettings strips the quotes when it reads a value, so quoting must not hide the marker.
    QTest::newRow("quoted version") << QByteArray("version=\"@Variant(\\0\\0\\0\\n)\"\n") << 1;
    // Here the marker is the second item of a comma-separated list, not the start of the value.
    QTest::newRow("in a list") << QByteArray("version=3.0\n[Config]\nLANG=0, @DateTime(x)\n") << 3;
}

void tst_Outputs::refusedSerializedValues()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QTemporaryDir out;
    const QString path = out.filePath("x.ipc");
    writeFile(path, content);
    DialogFixture f;
    QVERIFY(!f.dialog->setOpening(out.path(), path));
    QCOMPARE(f.boxTexts(), QStringList{QStringLiteral("Error: %1:%2: a serialized Qt value "
                                                      "(@Variant or @DateTime), which no IP "
                                                      "Config file holds; the file was not read.")
                                           .arg(QDir::toNativeSeparators(path))
                                           .arg(line)});
    QCOMPARE(f.estimates, 0);
}

// Each row gives the lines of the [Config] group and the widget values expected from them. A key
// that is left out keeps its default: depth 2, width 1, bypass, synchronous reset, match with port
// A.
void tst_Outputs::loadedValues_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("depthA");
    QTest::addColumn<int>("widthA");
    QTest::addColumn<int>("readMode");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<bool>("portB");
    QTest::addColumn<int>("boxes");
    QTest::newRow("no Config group") << QByteArray() << 2 << 1 << 0 << true << false << 0;
    QTest::newRow("read 1") << QByteArray("READ=1\n") << 2 << 1 << 1 << true << false << 0;
    // A number out of range falls back to bypass; it is not clamped to the nearest mode, which for
    // 5 would be pipeline.
    QTest::newRow("read 5 reads as bypass") << QByteArray("READ=5\n") << 2 << 1 << 0 << true << false << 0;
    QTest::newRow("read -1 reads as bypass") << QByteArray("READ=-1\n") << 2 << 1 << 0 << true << false << 0;
    QTest::newRow("reset false") << QByteArray("RESET_MODE=false\n") << 2 << 1 << 0 << false << false << 0;
    // The text is taken as a boolean whatever its case, and 0 counts as false.
    QTest::newRow("reset FALSE") << QByteArray("RESET_MODE=FALSE\n") << 2 << 1 << 0 << false << false << 0;
    QTest::newRow("reset 0") << QByteArray("RESET_MODE=0\n") << 2 << 1 << 0 << false << false << 0;
    QTest::newRow("reset true") << QByteArray("RESET_MODE=true\n") << 2 << 1 << 0 << true << false << 0;
    QTest::newRow("match 65") << QByteArray("DIMENSION_MATCH=65\n") << 2 << 1 << 0 << true << false << 0;
    QTest::newRow("match 66") << QByteArray("DIMENSION_MATCH=66\n") << 2 << 1 << 0 << true << true << 0;
    // 66 alone selects port B; a value that is neither 65 nor 66 falls back to port A.
    QTest::newRow("match 67") << QByteArray("DIMENSION_MATCH=67\n") << 2 << 1 << 0 << true << false << 0;
    QTest::newRow("not numbers") << QByteArray("DEPTH_A=abc\nWIDTH_A=x\n") << 2 << 1 << 0 << true << false << 0;
    // DEPTH_B is given as well to keep the two products equal (4 x 1 each); with DEPTH_A alone
    // this row would get the product warning.
    QTest::newRow("extra keys ignored") << QByteArray("FOO=1\nDEPTH_A=4\nDEPTH_B=4\n") << 4 << 1 << 0 << true << false << 0;
    // 4 x 8 is 32 bits and 4 x 4 is 16. At loading this is only a warning and the values stay for
    // the user to correct, whereas accept() refuses them, as stopsBeforeWriting() checks.
    QTest::newRow("unequal products warn but load")
        << QByteArray("DEPTH_A=4\nWIDTH_A=8\nDEPTH_B=4\nWIDTH_B=4\n") << 4 << 8 << 0 << true << false << 1;
}

void tst_Outputs::loadedValues()
{
    QFETCH(QByteArray, config);
    QFETCH(int, depthA);
    QFETCH(int, widthA);
    QFETCH(int, readMode);
    QFETCH(bool, sync);
    QFETCH(bool, portB);
    QFETCH(int, boxes);
    QTemporaryDir out;
    const QString path = out.filePath("x.ipc");
    // The version and the device come before the [Config] header, since in an INI file a key
    // belongs to the group header above it. The row without a config leaves out the header too.
    writeFile(path, "version=3.0\ntarget_device=MX40-CS256-C6\n" + (config.isEmpty() ? QByteArray() : "[Config]\n" + config));
    DialogFixture f;
    QVERIFY(f.dialog->setOpening(out.path(), path));
    QCOMPARE(f.spin("spinBoxDepthA")->value(), depthA);
    QCOMPARE(f.spin("spinBoxWidthA")->value(), widthA);
    QCOMPARE(f.readMode()->currentIndex(), readMode);
    QCOMPARE(f.radio("radioSync")->isChecked(), sync);
    QCOMPARE(f.radio("radioAsync")->isChecked(), !sync);
    QCOMPARE(f.radio("radioDimensionMatchB")->isChecked(), portB);
    QCOMPARE(f.radio("radioDimensionMatchA")->isChecked(), !portB);
    QCOMPARE(f.memFile()->text(), QString());
    QCOMPARE(f.catcher.boxes().size(), boxes);
    // Loading sets several widgets but must end in exactly one estimate. Where the product warning
    // appears, the number of estimates is not checked.
    if (boxes)
        QVERIFY(f.boxTexts().first().contains("product"));
    else
        QCOMPARE(f.estimates, 1);
}

void tst_Outputs::memoryFilePaths_data()
{
    QTest::addColumn<bool>("project");
    QTest::addColumn<bool>("outputInProject");
    QTest::newRow("project holds both") << true << true;
    QTest::newRow("output outside the project") << true << false;
    // Without a project the second flag only places the output under the work directory, beside
    // the memory file's directory.
    QTest::newRow("no project") << false << true;
}

void tst_Outputs::memoryFilePaths()
{
    QFETCH(bool, project);
    QFETCH(bool, outputInProject);
    QTemporaryDir work, elsewhere;
    if (project)
        QVERIFY(Core::ProjectManager::createProject(work.filePath("p.ipproj")));
    const QString out = outputInProject ? work.filePath("ip/ram") : elsewhere.filePath("ram");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(QDir().mkpath(work.filePath("mem")));
    const QString mi = work.filePath("mem/init.mi");
    writeFile(mi, "1\n");
    {
        DialogFixture f;
        f.dialog->setCreating(out, mx40());
        f.memFile()->setText(mi);
        f.dialog->accept();
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    }
    // One form in both files, with a project or without: relative to the
    // output directory.
    const QString relative = QDir(out).relativeFilePath(mi);
    // Makes sure that the row does test a path leading out of the output directory.
    QVERIFY(relative.startsWith("../"));
    // With the output elsewhere the path contains the random names of the temporary directories,
    // so only this case can be spelled out: up from ip/ram to the work directory, then down to
    // mem.
    if (outputInProject)
        QCOMPARE(relative, QString("../../mem/init.mi"));
    QVERIFY(readLines(out + "/rsdp_ram.mod").contains("-init_file " + relative));
    QSettings ipc(out + "/rsdp_ram.ipc", QSettings::IniFormat);
    QCOMPARE(ipc.value("Config/MEM_FILE").toString(), relative);
    // The match buttons were not touched, so the default, port A, is stored along with the memory
    // file.
    QCOMPARE(ipc.value("Config/DIMENSION_MATCH").toInt(), 65);

    DialogFixture g;
    QVERIFY(g.dialog->setOpening(out, out + "/rsdp_ram.ipc"));
    // The stored path is the same either way, but the form shows it absolute while a project is
    // open, even when the output lies outside that project.
    QCOMPARE(g.memFile()->text(), QDir::toNativeSeparators(project ? mi : relative));
}

void tst_Outputs::memoryFileLines()
{
    QTemporaryDir out;
    // Saved without a memory file: neither key, whatever the match buttons show.
    {
        DialogFixture f;
        f.dialog->setCreating(out.path(), mx40());
        f.radio("radioDimensionMatchB")->setChecked(true);
        f.dialog->accept();
        QSettings ipc(out.filePath("rsdp_ram.ipc"), QSettings::IniFormat);
        QVERIFY(!ipc.contains("Config/MEM_FILE") && !ipc.contains("Config/DIMENSION_MATCH"));
        // The same 13 lines as in typicalCreation(), without -init_file and -init_match.
        QCOMPARE(readLines(out.filePath("rsdp_ram.mod")).size(), 13);
    }
    // A relative path loaded without a project stays relative.
    writeFile(out.filePath("rel.ipc"), "version=3.0\ntarget_device=MX40-CS256-C6\n[Config]\nMEM_FILE=mem/x.mi\nDIMENSION_MATCH=66\n");
    DialogFixture g;
    // There is no mem/x.mi here, and loading accepts that; a missing memory file is refused only
    // by accept().
    QVERIFY(g.dialog->setOpening(out.path(), out.filePath("rel.ipc")));
    QCOMPARE(g.memFile()->text(), QDir::toNativeSeparators("mem/x.mi"));
    // With a memory file: 15 lines, the two between -reset_mode and -revision.
    writeFile(out.filePath("mem.mi"), "1\n");
    g.memFile()->setText(out.filePath("mem.mi"));
    // rel.ipc already exists, so a question about overwriting is answered with Yes; a No would end
    // accept() before it writes.
    g.catcher.setPolicy([](const Host::CaughtBox&) { return QMessageBox::Yes; });
    g.dialog->accept();
    // The re-opened instance takes its file name from the .ipc file's name.
    const QStringList lines = readLines(out.filePath("rel.mod"));
    QCOMPARE(lines.size(), 15);
    // Skips the first 11 lines, up to and including -read_mode. The absolute path typed in comes
    // out relative to the output directory, and port_B comes from the loaded DIMENSION_MATCH=66.
    QCOMPARE(lines.mid(11), QStringList({"-reset_mode sync", "-init_file mem.mi",
                                         "-init_match port_B", "-revision true"}));
}

// The estimated column tells how far accept() got: the file options and the parameters are refused
// before the estimator runs, the other failures after it. OUT in an expected text stands for the
// row's temporary directory.
void tst_Outputs::stopsBeforeWriting_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("estimated"); // whether the host's estimator ran
    QTest::newRow("file options") << "empty module name" << "The module name is empty." << false;
    QTest::newRow("parameters") << "unequal products" << "product" << false;
    QTest::newRow("module name") << "reserved word" << "module" << true;
    QTest::newRow("existing file") << "existing file, answer no" << "rsdp_ram.v" << true;
    // The field and the path as given, and where that is.
    QTest::newRow("missing memory file")
        << "missing memory file"
        << "Error: Memory Initialization File (MEM_FILE) \"../m/absent.mi\": OUT/../m/absent.mi "
           "does not exist; a relative path is taken against the output directory OUT."
        << true;
    QTest::newRow("memory file a directory")
        << "memory file a directory"
        << "Error: Memory Initialization File (MEM_FILE) \"OUT\": OUT is a directory, not a file."
        << true;
}

void tst_Outputs::stopsBeforeWriting()
{
    QFETCH(QString, failure);
    QFETCH(QString, box);
    QFETCH(bool, estimated);
    QTemporaryDir out;
    DialogFixture f;
    f.dialog->setCreating(out.path(), mx40());
    if (failure == "empty module name")
        f.dialog->uiSetModuleName(QString());
    else if (failure == "unequal products")
        f.setPorts(4, 8, 4, 4, false);
    else if (failure == "reserved word")
        f.dialog->uiSetModuleName("module");
    else if (failure == "missing memory file")
        f.memFile()->setText("../m/absent.mi");
    else if (failure == "memory file a directory")
        f.memFile()->setText(out.path());
    else {
        writeFile(out.filePath("rsdp_ram.v"), "old");
        f.catcher.setPolicy([](const Host::CaughtBox&) { return QMessageBox::No; });
    }
    // Filling in the form may already have run the estimator; from here on only the runs made by
    // accept() count.
    f.estimates = 0;
    f.dialog->accept();
    // Rejected is also the result of a QDialog that has not finished, so this says that accept()
    // did not succeed, not that the dialog was closed.
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    // The first failure ends accept(), so a second box would mean that it went on checking.
    QCOMPARE(f.catcher.boxes().size(), 1);
    QString expected = box;
    // "OUT/.." has to be replaced first, or the plain "OUT" would use it up. With /tmp/x as the
    // output directory, OUT/../m/absent.mi becomes /tmp/m/absent.mi, the cleaned path that the
    // message shows.
    expected.replace("OUT/..", QFileInfo(out.path()).absolutePath()).replace("OUT", out.path());
    QVERIFY2(f.boxTexts().first().contains(expected), qPrintable(f.boxTexts().first()));
    QCOMPARE(f.estimates > 0, estimated);
    // Nothing was written: the directory is empty, or holds just the old module that the row put
    // there.
    QCOMPARE(filesIn(out.path()), failure.startsWith("existing") ? QStringList{"rsdp_ram.v"} : QStringList());
    QVERIFY(f.editors.isEmpty());
}

void tst_Outputs::stopsAfterConfigFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("no mod file") << "mod file is a directory";
    QTest::newRow("generator fails") << "bad memory file";
}

void tst_Outputs::stopsAfterConfigFile()
{
    QFETCH(QString, failure);
    QTemporaryDir root;
    QVERIFY(Core::ProjectManager::createProject(root.filePath("p.ipproj")));
    const QString out = root.filePath("out");
    QVERIFY(QDir().mkpath(out));
    DialogFixture f;
    f.dialog->setCreating(out, mx40());
    // A directory of that name keeps the .mod file from being opened for writing, after the .ipc
    // file has been written.
    if (failure == "mod file is a directory")
        QVERIFY(QDir().mkpath(out + "/rsdp_ram.mod"));
    else {
        // The file exists, so it passes the dialog's own check, and its content is first refused
        // by the generator.
        writeFile(out + "/bad.mi", "zz\n");
        f.memFile()->setText(out + "/bad.mi");
    }
    // Has to exist before accept() in order to collect the messages, since these failures are
    // reported there and not in a box.
    MessageLog log;
    f.dialog->accept();
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    QVERIFY2(f.catcher.boxes().isEmpty(), qPrintable(f.boxTexts().join('\n')));
    QVERIFY(!log.messages().isEmpty()); // the host said what went wrong
    // The .ipc file is written before the step that fails, and it is kept.
    QVERIFY(QFile::exists(out + "/rsdp_ram.ipc"));
    QVERIFY(!QFile::exists(out + "/rsdp_ram.v") && !QFile::exists(out + "/rsdp_ram_tmp.v"));
    QVERIFY(f.editors.isEmpty());
    QVERIFY(Core::ProjectManager::currentProject()->files().isEmpty());
}

void tst_Outputs::unwritableConfigFileStops()
{
    QTemporaryDir out;
    QVERIFY(QDir().mkpath(out.filePath("rsdp_ram.ipc"))); // a directory where the file would go
    DialogFixture f;
    f.dialog->setCreating(out.path(), mx40());
    // Says Yes only where Yes is offered, so that a question about the existing name does not end
    // the test early; the error box offers no Yes.
    f.catcher.setPolicy([](const Host::CaughtBox& b) {
        return b.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::NoButton;
    });
    MessageLog log;
    f.dialog->accept();
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    const QStringList boxes = f.boxTexts();
    // The last box is examined because an overwrite question may come before the error.
    QVERIFY2(!boxes.isEmpty() && boxes.last().startsWith("Error: ")
                 && boxes.last().contains(out.filePath("rsdp_ram.ipc")),
             qPrintable(boxes.join('\n')));
    // The .ipc file comes first, so when it cannot be written neither the .mod file nor the module
    // is attempted.
    QVERIFY(!QFile::exists(out.filePath("rsdp_ram.mod")));
    QVERIFY(!QFile::exists(out.filePath("rsdp_ram.v")));
}

// A generator that reports success but leaves no module file: the translated
// warning, nothing opened or added, the dialog stays open with its .ipc file.
void tst_Outputs::generatorSuccessWithoutModule()
{
    QTemporaryDir root;
    QVERIFY(Core::ProjectManager::createProject(root.filePath("p.ipproj")));
    QString seenModFile;
    // Starts as the opposite of the expected value, so the comparison below fails if the hook is
    // never called.
    bool seenFlag = true;
    // The hook takes the generator's place: true says that it handled the call, and result 0
    // reports success.
    Host::setModGenHook([&](const QString& modFile, IPCore::FileType, bool flag, int& result) {
        seenModFile = modFile;
        seenFlag = flag;
        result = 0;
        return true;
    });
    DialogFixture f;
    f.dialog->setCreating(root.path(), mx40());
    f.dialog->accept();
    // The hook refers to this test's local variables and would stay installed for later tests, so
    // it is removed as soon as accept() returns.
    Host::setModGenHook(nullptr);
    QCOMPARE(seenModFile, root.filePath("rsdp_ram.mod"));
    QCOMPARE(seenFlag, false);
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    // A generator that reports failure leaves only messages, as in stopsAfterConfigFile(); a
    // reported success without a module gets this box.
    QCOMPARE(f.boxTexts(), QStringList{"Warning: Generation failed!"});
    QCOMPARE(f.catcher.boxes().first().defaultButton, QMessageBox::Ok);
    QVERIFY(f.editors.isEmpty());
    QVERIFY(Core::ProjectManager::currentProject()->files().isEmpty());
    QVERIFY(QFile::exists(root.filePath("rsdp_ram.ipc")));
}

// Only the module file is checked: with the template missing both editors are
// still asked for and the module joins the project.
void tst_Outputs::generatorSuccessWithoutTemplate()
{
    QTemporaryDir root;
    QVERIFY(Core::ProjectManager::createProject(root.filePath("p.ipproj")));
    IPCore::FileType seenType = IPCore::Verilog;
    Host::setModGenHook([&](const QString&, IPCore::FileType type, bool, int& result) {
        seenType = type;
        // The local QFile is closed when the hook returns, so the module is complete on disk by
        // the time the dialog looks for it.
        QFile module(root.filePath("rsdp_ram.vhd"));
        module.open(QIODevice::WriteOnly);
        module.write("-- module\n");
        result = 0;
        return true;
    });
    DialogFixture f;
    f.dialog->setCreating(root.path(), mx40());
    f.dialog->uiSetLanguageIndex(1);
    MessageLog log;
    f.dialog->accept();
    Host::setModGenHook(nullptr);
    QCOMPARE(seenType, IPCore::VHDL);
    QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    // The list holds only the module because the missing template could not be opened; the request
    // for it shows in the log, which names its path.
    QCOMPARE(f.editors, QStringList{root.filePath("rsdp_ram.vhd")});
    QVERIFY2(log.joined().contains(root.filePath("rsdp_ram_tmp.vhd")), qPrintable(log.joined()));
    QCOMPARE(Core::ProjectManager::currentProject()->files(), QStringList{root.filePath("rsdp_ram.vhd")});
}

// The -read_mode word must not depend on the text shown in the combo box: a translated form still
// has to write "pipeline".
void tst_Outputs::translatedReadModeKeepsLines()
{
    ReadModeTranslator translator;
    // Installed before the dialog is built, so that the combo box is filled with translated texts;
    // the first comparison below confirms that it was.
    QCoreApplication::installTranslator(&translator);
    QTemporaryDir out;
    {
        DialogFixture f;
        QCOMPARE(f.readMode()->itemText(1), QString("Fliessband"));
        f.dialog->setCreating(out.path(), mx40());
        f.setPorts(16, 8, 16, 8, true);
        f.dialog->accept();
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    }
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(readLines(out.filePath("rsdp_ram.mod")).contains("-read_mode pipeline"));
}

QTEST_MAIN(tst_Outputs)
#include "tst_outputs.moc"
