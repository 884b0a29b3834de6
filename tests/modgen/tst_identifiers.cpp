// Module names: legal identifiers of Verilog-2005 (with SystemVerilog
// keywords reserved) and VHDL-93/2008 basic identifiers.

#include "model/identifiers.h"
#include "modgen/modfile.h"
#include "modgen/modulemodel.h"
#include "modgen/modulenames.h"
#include "modgen/vhdlwriter.h"

#include <QRegularExpression>
#include <QtTest>

// The first table tests the naming rules on hand-picked names; the second test takes its names
// from generated VHDL and asks whether each is refused.
class TestIdentifiers : public QObject
{
    Q_OBJECT

private slots:
    void identifierProblem_data();
    void identifierProblem();
    void vhdlDeclarationsAreRefused_data();
    void vhdlDeclarationsAreRefused();
};

void TestIdentifiers::identifierProblem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("verilog");
    QTest::addColumn<QString>("problem"); // empty: legal
    // The texts are decoded as UTF-8, which the row with a letter outside ASCII depends on.
    // `problem` may be just a part of the expected message.
    const auto row = [](const char* tag, const char* name, bool verilog, const char* problem) {
        QTest::newRow(tag) << QString::fromUtf8(name) << verilog << QString::fromUtf8(problem);
    };
    row("v plain", "ram_1k", true, "");
    row("v leading underscore", "_ram", true, "");
    row("v dollar inside", "ram$2", true, "");
    row("v upper keyword", "MODULE", true, ""); // Verilog keywords are lower case
    row("v empty", "", true, "the name is empty");
    row("v digit first", "2ram", true, "\"2ram\" must begin with a letter or \"_\"");
    row("v dollar first", "$ram", true, "\"$ram\" must begin with a letter or \"_\"");
    row("v escaped", "\\ram", true, "\"\\ram\" must begin with a letter or \"_\"");
    row("v hyphen", "ram-1", true, "\"ram-1\" may hold only letters, digits, \"_\" and \"$\"");
    // The two escaped bytes form a single letter, so a check that accepts any Unicode letter would
    // wrongly let this name pass.
    row("v non-ascii", "r\xc3\xa4m", true, "may hold only letters, digits");
    row("v 2005 keyword", "uwire", true, "\"uwire\" is a reserved word of Verilog or SystemVerilog");
    row("v 2001 keyword", "generate", true, "is a reserved word");
    row("v sv keyword", "interface", true, "is a reserved word");
    row("v sv 2017 keyword", "nettype", true, "is a reserved word");
    // This row and the next take keywords from the two alphabetical ends, where a lookup in an
    // ordered list could miss an entry.
    row("v first keyword", "accept_on", true, "is a reserved word");
    row("v last keyword", "xor", true, "is a reserved word");
    // The two lengths enclose the limit: 1024 is the last legal one. They are built as QString
    // because `row` takes plain C strings.
    QTest::newRow("v 1024 characters") << QString(1024, 'a') << true << QString();
    QTest::newRow("v 1025 characters") << QString(1025, 'a') << true
                                       << QStringLiteral("the name is longer than 1024 characters");

    row("vhdl plain", "Ram_1k", false, "");
    row("vhdl single letter", "r", false, "");
    row("vhdl empty", "", false, "the name is empty");
    row("vhdl underscore first", "_ram", false, "\"_ram\" must begin with a letter");
    row("vhdl digit first", "1ram", false, "\"1ram\" must begin with a letter");
    row("vhdl dollar", "ram$", false, "\"ram$\" may hold only letters, digits and \"_\"");
    row("vhdl double underscore", "ram__1", false, "\"ram__1\" must not hold two \"_\" in a row");
    row("vhdl trailing underscore", "ram_", false, "\"ram_\" must not end with \"_\"");
    // VHDL does not distinguish case, so a reserved word is refused in any spelling, unlike
    // "MODULE" in the Verilog rows.
    row("vhdl 93 reserved any case", "SiGnAl", false, "\"SiGnAl\" is a reserved word of VHDL");
    row("vhdl 93 label", "label", false, "is a reserved word of VHDL");
    row("vhdl 2002 protected", "protected", false, "is a reserved word of VHDL");
    row("vhdl 2008 context", "Context", false, "is a reserved word of VHDL");
    row("vhdl 2008 vunit", "vunit", false, "is a reserved word of VHDL");
    row("vhdl first reserved", "abs", false, "is a reserved word of VHDL");
    row("vhdl last reserved", "XOR", false, "is a reserved word of VHDL");
    // Each language reserves only its own words, so a Verilog keyword is a legal VHDL name.
    row("vhdl verilog keyword", "module", false, "");
}

void TestIdentifiers::identifierProblem()
{
    QFETCH(QString, name);
    QFETCH(bool, verilog);
    QFETCH(QString, problem);
    const QString actual = QString::fromStdString(rsdp::identifierProblem(
        name.toStdString(), verilog ? rsdp::HdlLanguage::Verilog : rsdp::HdlLanguage::Vhdl));
    // The legal case needs its own comparison: every string contains the empty string, so
    // contains() would pass for any message.
    if (problem.isEmpty())
        QCOMPARE(actual, QString());
    else
        QVERIFY2(actual.contains(problem), qPrintable(actual));
}

// The rows vary read mode, init file and width ratio, so that the declarations are collected from
// differently configured modules.
void TestIdentifiers::vhdlDeclarationsAreRefused_data()
{
    QTest::addColumn<bool>("pipeline");
    QTest::addColumn<bool>("init");
    QTest::addColumn<int>("widthB");
    QTest::newRow("bypass, equal widths") << false << false << 8;
    QTest::newRow("pipeline, read 32, init file") << true << true << 32;
    QTest::newRow("bypass, read 2, init file") << false << true << 2;
}

// An entity named like anything its own architecture declares would be
// hidden by it: every name the generated text declares must be refused as the
// module's name. The names are taken from the text, not from the writer.
void TestIdentifiers::vhdlDeclarationsAreRefused()
{
    QFETCH(bool, pipeline);
    QFETCH(bool, init);
    QFETCH(int, widthB);
    rsdp::ModFile mod;
    mod.moduleName = mod.fileName = "inst";
    mod.memory.depthA = 64;
    mod.memory.widthA = 8;
    mod.memory.widthB = widthB;
    // Keeps both ports at the same 512 bits: a `widthB` of 32 gives a depth of 16, and 2 gives
    // 256.
    mod.memory.depthB = 64 * 8 / widthB;
    mod.memory.pipeline = pipeline;
    // The 8 equals `widthA`, because the init content is matched to port A below.
    rsdp::PackedWords words(8);
    if (init) {
        mod.initFile = "inst.mi";
        mod.initMatch = rsdp::InitMatch::PortA;
        words.append(3)[0] = 0x5a;
    }
    const QString text = QString::fromStdString(rsdp::writeVhdlModule(
        rsdp::buildModuleModel(mod, rsdp::Estimate(), std::move(words))));
    // Three alternatives, each with its own group: names declared by a keyword, labels of
    // processes and loop variables. The multiline option lets "^" match at each line of the text,
    // and case is ignored as in VHDL.
    const QRegularExpression declaration(
        QStringLiteral("^\\s*(?:constant|type|subtype|signal|variable|attribute|function|"
                       "impure function|procedure)\\s+(\\w+)|^\\s*(\\w+)\\s*:\\s*process|"
                       "\\bfor\\s+(\\w+)\\s+in\\b"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    int found = 0;
    for (auto it = declaration.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only one group takes part in a match and the other two are empty, so joining them gives
        // the declared name.
        const QString name = m.captured(1) + m.captured(2) + m.captured(3);
        ++found;
        // Any non-empty answer counts as a refusal. The question goes to moduleNameProblem() and
        // not to identifierProblem(), since the declared names are themselves legal identifiers.
        QVERIFY2(!rsdp::moduleNameProblem(name.toStdString(), rsdp::HdlLanguage::Vhdl).empty(),
                 qPrintable(name + " is declared by the module but accepted as its name"));
    }
    // Without a minimum the test would pass when the pattern matches nothing, as the loop would
    // then check no name at all.
    QVERIFY2(found >= 5, qPrintable(text));
}

QTEST_GUILESS_MAIN(TestIdentifiers)
#include "tst_identifiers.moc"
