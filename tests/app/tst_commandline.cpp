// ipgen's command line: the commands' output, and every wrong use with its
// message and exit status.
#include "ipgenprocess.h"

#include <QImage>
#include <QSettings>
#include <QtTest>

// Drives the ipgen program as a child process through runIpgen and compares its exit status,
// standard output and standard error with literal expectations. Qt Test calls initTestCase first
// and then the slots in declaration order, with errors running once for each row of errors_data.
// The statuses expected are 0 for success, 1 for a command that ran and failed, and 2 for a wrong
// command line. The temporary directory is shared: initTestCase prepares it, errors_data builds
// paths in it, and screenshots works in it last, relying on no earlier test having generated a
// module there.
class tst_CommandLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listAndDevices();
    void helpAndVersion();
    void errors_data();
    void errors();
    void noDisplay();
    void screenshots();

private:
    QTemporaryDir m_tmp;
};

void tst_CommandLine::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // The "no plug-ins" row passes this directory to --plugins, so it must exist and stay empty.
    QVERIFY(QDir(m_tmp.path()).mkpath(QStringLiteral("empty")));
}

void tst_CommandLine::listAndDevices()
{
    const IpgenRun list = runIpgen({QStringLiteral("list")});
    QVERIFY2(list.exitCode == 0 && !list.crashed, describe(list));
    // The whole output is compared, so a heading line or a second plug-in in the default directory
    // would fail here. The five fields are separated by tabs.
    QCOMPARE(list.outLines(),
             QStringList{QStringLiteral("RAM_SDP\trSDP\t1.0\tMemory/Block RAM\tSemi-dual-port "
                                        "block RAM: one write port, one read port, independent "
                                        "widths")});

    const IpgenRun devices = runIpgen({QStringLiteral("devices")});
    QVERIFY2(devices.exitCode == 0, describe(devices));
    const QStringList lines = devices.outLines();
    // These two lines are looked up instead of comparing the whole list, so the catalogue can
    // grow. EX2-QN48-C5, with 0 in its third field, is the device that the "unsupported device"
    // row of errors_data relies on being listed.
    QVERIFY2(lines.contains(QStringLiteral("MX40-CS256-C6\tMX40\t40\tMeridian")), describe(devices));
    QVERIFY2(lines.contains(QStringLiteral("EX2-QN48-C5\tEX2\t0\tEmber")), describe(devices));
    // Three tabs make four fields, as in MX40-CS256-C6, MX40, 40, Meridian. Checking each line
    // also covers the devices that are not named above.
    for (const QString& line : lines)
        QCOMPARE(line.count(QLatin1Char('\t')), 3);
}

void tst_CommandLine::helpAndVersion()
{
    const IpgenRun help = runIpgen({QStringLiteral("--help")});
    QVERIFY2(help.exitCode == 0, describe(help));
    // The searched text doubles as the failure message, so a missing entry is reported by name.
    for (const char* text : {"regenerate FILE.ipc... | --project FILE --all [--jobs N] [--force]", "create --dir DIR --device ID",
                             "open FILE.ipc", "estimate --device ID|--all-devices",
                             "--project <file>", "--core <id>", "--plugins <dir>",
                             "--set <KEY=VALUE>", "--json", "--all-devices", "--name <name>",
                             "--language <verilog|vhdl>", "--force", "--dir <dir>",
                             "--device <id>"})
        QVERIFY2(help.out.contains(QLatin1String(text)), text);
    // The option still works, as screenshots() depends on it; it is only kept out of the help.
    QVERIFY2(!help.out.contains(QLatin1String("--screenshot")), "a hidden option is listed");
    // Every command with an example, every option with an example.
    QCOMPARE(help.out.count(QLatin1String("      e.g. ipgen ")), 10);
    // Both counts are exact. Ten is the number of rows in the commands table below, and 26 is the
    // number of different options in that table together with the three common ones. A new command
    // or option therefore needs its count here and its table entry changed together.
    QCOMPARE(help.out.count(QLatin1String("Example:")), 26);

    // Each command's own help: its options, each with an example, and examples
    // of the whole command.
    const QList<QPair<QString, QStringList>> commands = {
        {"list", {"--json"}},
        {"devices", {"--json"}},
        {"create", {"--dir <dir>", "--device <id>", "--name <name>", "--language <verilog|vhdl>",
                    "--set <KEY=VALUE>", "--force", "--depfile <file>", "--json"}},
        {"open", {}},
        {"regenerate", {"--device <id>", "--force", "--all", "--jobs <n>", "--set <KEY=VALUE>",
                        "--depfile <file>", "--json"}},
        {"estimate", {"--device <id>", "--all-devices", "--set <KEY=VALUE>", "--json"}},
        {"testbench", {"--force", "--all", "--jobs <n>", "--shard <K/N>", "--json",
                       "--cycles <n>", "--seed <s>"}},
        {"project", {"--add <file>", "--remove <file>", "--merge <project>", "--new <file>",
                     "--json"}},
        {"verify", {"--force", "--all", "--jobs <n>", "--shard <K/N>", "--json",
                    "--timeout <s>", "--module <file>", "--lib <file>"}},
        {"report", {"--json", "--html <file>", "--require-proofs"}},
    };
    // These are expected in each command's own help on top of its row in the table. For 'open',
    // whose row is empty, they are the whole list.
    const QStringList common = {"--plugins <dir>", "--project <file>", "--core <id>"};
    for (const auto& c : commands) {
        const IpgenRun own = runIpgen({c.first, QStringLiteral("--help")});
        QVERIFY2(own.exitCode == 0, describe(own));
        // The start of the output is checked, so the general help printed in place of the
        // command's own would not pass.
        QVERIFY2(own.out.startsWith("Usage: ipgen " + c.first), describe(own));
        const QStringList options = common + c.second;
        // The line breaks around the option matter: "--all" must stand on a line of its own and is
        // not satisfied by "--all-devices" or by a mention inside a sentence.
        for (const QString& o : options)
            QVERIFY2(own.out.contains("\n  " + o + "\n"), qPrintable(c.first + ": " + o));
        // This catches the opposite case, an option with an example that the table does not list.
        // For 'create' the count is 3 common options plus 8 of its own, so 11.
        QCOMPARE(own.out.count(QLatin1String("      Example: ")), options.size());
        const QString examples = own.out.mid(own.out.indexOf(QLatin1String("\nExamples:\n")));
        QVERIFY2(examples.contains("\n  ipgen " + c.first), describe(own));
        // Works in both directions: the key list must be printed for 'create', 'regenerate' and
        // 'estimate', which take --set, and must be absent for the others.
        QCOMPARE(own.out.contains(QLatin1String("Keys of --set: LANG, DEPTH_A")),
                 c.second.contains(QLatin1String("--set <KEY=VALUE>")));
    }

    const IpgenRun version = runIpgen({QStringLiteral("--version")});
    QVERIFY2(version.exitCode == 0, describe(version));
    // Only the form is fixed, three numbers with dots between them, so a new release does not
    // break the test.
    QVERIFY2(QRegularExpression(QStringLiteral("^ipgen \\d+\\.\\d+\\.\\d+\\n$"))
                 .match(version.out).hasMatch(),
             describe(version));
}

void tst_CommandLine::errors_data()
{
    // The column types must match what the rows stream in. A plain string literal is turned into a
    // QString by Qt Test, which is why the message column is a QString.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString tmp = m_tmp.path();
    // Wrong command lines: status 2.
    QTest::newRow("unknown command") << QStringList{"frob"} << 2 << "unknown command 'frob'";
    QTest::newRow("unknown option") << QStringList{"--frob", "list"} << 2
                                    << "Unknown option 'frob'";
    QTest::newRow("list with an argument") << QStringList{"list", "x"} << 2
                                           << "'list' takes no arguments, got 'x'";
    QTest::newRow("create without device") << QStringList{"create", "--dir", tmp} << 2
                                           << "'create' needs --device ID";
    QTest::newRow("open without file") << QStringList{"open"} << 2
                                       << "'open' needs the instance file (FILE.ipc)";
    QTest::newRow("regenerate all without a project")
        << QStringList{"regenerate", "--all"} << 2
        << "--all needs --project FILE: the instances it lists";
    // 0 is the value just below the accepted range, so this checks the lower limit and not just
    // text that is no number. Nothing here creates a.ipc or b.ipc: status 2 must come from the
    // command line itself, before a missing file could give status 1.
    QTest::newRow("regenerate jobs not a number")
        << QStringList{"regenerate", "a.ipc", "b.ipc", "--jobs", "0"} << 2
        << "--jobs 0: expected a whole number from 1 to 1024";
    QTest::newRow("depfile for several instances")
        << QStringList{"regenerate", "a.ipc", "b.ipc", "--depfile", "x.d"} << 2
        << "--depfile names the dependencies of one instance";
    QTest::newRow("force outside regenerate")
        << QStringList{"open", "a.ipc", "--force"} << 2
        << "--force belongs to 'create', 'regenerate', 'testbench' and 'verify' only";
    QTest::newRow("dir outside create") << QStringList{"regenerate", "a.ipc", "--dir", tmp} << 2
                                        << "--dir belongs to 'create' only";
    QTest::newRow("option without value") << QStringList{"list", "--plugins"} << 2
                                          << "Missing value after '--plugins'";

    // Commands that run and fail: status 1.
    QTest::newRow("no plug-ins") << QStringList{"--plugins", tmp + "/empty", "list"} << 1
                                 << "no IP core found in " + tmp + "/empty";
    // 'devices' itself needs no project, yet naming one that cannot be opened must fail the
    // command.
    QTest::newRow("missing project") << QStringList{"--project", tmp + "/none.ipproj", "devices"}
                                     << 1 << tmp + "/none.ipproj: cannot open the project";
    QTest::newRow("unknown device") << QStringList{"create", "--device", "MX99", "--dir", tmp} << 1
                                    << "--device MX99: not in the device catalogue";
    // Unlike MX99 above, this device is in the catalogue, so the refusal has to come from the core
    // and must name the device's family.
    QTest::newRow("unsupported device")
        << QStringList{"create", "--device", "EX2-QN48-C5", "--dir", tmp} << 1
        << "rSDP does not support EX2-QN48-C5 (family Ember)";
    // README.md is an existing file, which makes --dir point at something that is there but is no
    // directory. RSDP_SOURCE_DIR is a string literal joined to its neighbours at compile time.
    QTest::newRow("create in a file")
        << QStringList{"create", "--device", "MX40-CS256-C6", "--dir", RSDP_SOURCE_DIR "/README.md"}
        << 1 << "--dir " RSDP_SOURCE_DIR "/README.md: not a directory";
    QTest::newRow("open a missing file") << QStringList{"open", tmp + "/none.ipc"} << 1
                                         << tmp + "/none.ipc: no such file";
    // The message lists what is loaded, so this row too depends on RAM_SDP being the only core.
    QTest::newRow("unknown core")
        << QStringList{"create", "--core", "FIFO", "--device", "MX40-CS256-C6", "--dir", tmp}
        << 1 << "no IP core 'FIFO' is loaded (loaded: RAM_SDP)";
}

void tst_CommandLine::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const IpgenRun run = runIpgen(args);
    // Checked first, because the exit code of a crashed process means nothing.
    QVERIFY2(!run.crashed, describe(run));
    QVERIFY2(run.exitCode == exitCode, describe(run));
    // A part of the text is enough, which leaves room for a prefix or a usage hint around the
    // message.
    QVERIFY2(run.err.contains(message), describe(run));
    // Errors belong on standard error alone, so a script that reads the output never takes a
    // message for data.
    QVERIFY2(run.out.isEmpty(), describe(run));
}

void tst_CommandLine::noDisplay()
{
    // Without a display the window cannot open; ipgen says so instead of aborting.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go as well: a test run that sets it to offscreen would hand ipgen a
    // working platform, and the missing display would go unnoticed.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    const IpgenRun window = runIpgen({}, QString(), env);
    QVERIFY2(!window.crashed && window.exitCode == 1, describe(window));
    QVERIFY2(window.err.contains(QLatin1String("ipgen: no display")), describe(window));

    // Commands that need none still run.
    const IpgenRun list = runIpgen({QStringLiteral("list")}, QString(), env);
    QVERIFY2(list.exitCode == 0, describe(list));

    // create runs the dialog offscreen with the core's defaults and confirms it.
    QTemporaryDir dir;
    // This run generates files, so it gets a directory of its own; in m_tmp they would break the
    // check in screenshots() that no module was written.
    const IpgenRun create = runIpgen({"create", "--dir", dir.path(), "--device", "MX40-CS256-C6"},
                                     QString(), env);
    QVERIFY2(create.exitCode == 0 && !create.crashed, describe(create));
    const QStringList ipc = QDir(dir.path()).entryList({"*.ipc"}, QDir::Files);
    // No --name is given, so the file name is taken from the directory instead of being assumed. A
    // failed comparison leaves the function, which keeps first() below from being called on an
    // empty list.
    QCOMPARE(ipc.size(), 1);
    QVERIFY2(create.out.contains("wrote: " + QDir(dir.path()).filePath(ipc.first())),
             describe(create));
    QSettings made(QDir(dir.path()).filePath(ipc.first()), QSettings::IniFormat);
    // The INI file is read back by section and key. A missing key would read as 0, which differs
    // from both expected defaults, so it fails as well.
    QCOMPARE(made.value(QStringLiteral("Config/DEPTH_A")).toInt(), 2);
    QCOMPARE(made.value(QStringLiteral("Config/WIDTH_B")).toInt(), 1);
}

void tst_CommandLine::screenshots()
{
    // The hidden --screenshot option shows the window or the core's dialog,
    // saves it and closes it, without a user: proof that create and open run
    // the core's dialog on the right instance.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform draws widgets without a display, and setting it here overrides
    // whatever the caller's environment says.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString dir = m_tmp.path();
    const QString ipc = copyExample(QStringLiteral("rsdp_typical"), dir);
    QVERIFY(!ipc.isEmpty());

    // The picture's path is kept beside the arguments so that the loop can load the file after the
    // run.
    struct Case {
        QStringList args;
        QString png;
    };
    const QList<Case> cases = {
        {{"--screenshot", dir + "/window.png"}, dir + "/window.png"},
        {{"open", ipc, "--screenshot", dir + "/open.png"}, dir + "/open.png"},
        {{"create", "--dir", dir, "--device", "SX24-QN88-I5", "--screenshot", dir + "/new.png"},
         dir + "/new.png"},
    };
    for (const Case& c : cases) {
        const IpgenRun run = runIpgen(c.args, QString(), env);
        QVERIFY2(run.exitCode == 0 && !run.crashed, describe(run));
        const QImage image(c.png);
        // A null image means that the file is missing or unreadable. The size limits rule out a
        // tiny placeholder; the content is not compared.
        QVERIFY2(!image.isNull() && image.width() > 300 && image.height() > 200, qPrintable(c.png));
    }
    // The dialogs were cancelled: nothing was generated.
    QCOMPARE(QDir(dir).entryList({"*.v", "*.mod"}, QDir::Files), QStringList());

    // A refused instance shows no dialog, so there is no picture; its message
    // box is answered and printed, as nobody is there to close it.
    const QString old = QDir(dir).filePath(QStringLiteral("old.ipc"));
    // The temporary QSettings is destroyed at the end of this statement and writes the file then,
    // so it is on disk before ipgen starts.
    QSettings(old, QSettings::IniFormat).setValue(QStringLiteral("version"), QStringLiteral("2.0"));
    const IpgenRun refused =
        runIpgen({QStringLiteral("open"), old, QStringLiteral("--screenshot"), dir + "/old.png"},
                 QString(), env);
    QVERIFY2(refused.exitCode == 1, describe(refused));
    QVERIFY2(refused.err.contains("Error: This version of specified IP Config file is "
                                  "incompatible with current IP Core Generator."),
             describe(refused));
    QVERIFY2(refused.err.contains(dir + "/old.png: no dialog was shown"), describe(refused));
    QVERIFY(!QFileInfo::exists(dir + "/old.png"));
}

// The windows belong to the child process, so this test program needs no GUI application and no
// display of its own.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
