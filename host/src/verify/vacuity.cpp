#include "vacuity.h"

#include "host/messages.h"
#include "miterfiles.h"
#include "verifyconfig.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>

namespace Host {

namespace {

// Cells that constrain a run, and cells that give the solver a free value.
const char* const kConstraintCellTypes[] = {"$assume", "$assert", "$cover",
                                            "$live",   "$fair",   "$equiv"};
// (The solver picks $anyconst and $anyseq values; an $allconst or $allseq
// value is one that a cover must reach for every choice.)
const char* const kUniversalValueCellTypes[] = {"$allconst", "$allseq"};

template <std::size_t N>
bool isOneOf(const QString& type, const char* const (&types)[N])
{
    for (const char* t : types)
        if (type == QLatin1String(t))
            return true;
    return false;
}

} // namespace

std::map<QString, int> constraintCells(const QByteArray& netlistJson)
{
    std::map<QString, int> count;
    const QJsonObject modules =
        QJsonDocument::fromJson(netlistJson).object().value(QStringLiteral("modules")).toObject();
    for (const QJsonValue& module : modules) {
        const QJsonObject cells = module.toObject().value(QStringLiteral("cells")).toObject();
        for (const QJsonValue& cell : cells) {
            const QString type = cell.toObject().value(QStringLiteral("type")).toString();
            if (isOneOf(type, kConstraintCellTypes))
                ++count[type];
        }
    }
    return count;
}

bool onlyFreeValuesAreExistential(const QByteArray& netlistJson)
{
    const QJsonObject modules =
        QJsonDocument::fromJson(netlistJson).object().value(QStringLiteral("modules")).toObject();
    if (modules.isEmpty())
        return false;
    for (const QJsonValue& module : modules) {
        const QJsonObject cells = module.toObject().value(QStringLiteral("cells")).toObject();
        for (const QJsonValue& cell : cells)
            if (isOneOf(cell.toObject().value(QStringLiteral("type")).toString(),
                        kUniversalValueCellTypes))
                return false;
    }
    return true;
}

bool moduleAddsFormalCells(const QByteArray& wholeJson, const QByteArray& reducedJson)
{
    // The miter without the module lacks its one assertion; every other
    // constraint of the whole miter must be one of the miter's own. (Both
    // have assumptions and a cover: an empty count is a netlist that could
    // not be read.) Free values that the solver picks (the module's unknown
    // values, made free by the proof's script) do not matter: the assertion
    // holds for each of their choices, so the module's dout is the
    // reference's on the run found without it, whatever they are.
    std::map<QString, int> reduced = constraintCells(reducedJson);
    if (reduced.empty())
        return true;
    ++reduced[QStringLiteral("$assert")];
    return constraintCells(wholeJson) != reduced || !onlyFreeValuesAreExistential(wholeJson);
}

QString vacuityFormText(VacuityCheck::Form form)
{
    return form == VacuityCheck::Form::WithoutModule ? QStringLiteral(" on the miter without the module")
                                                     : QStringLiteral(" on the whole miter");
}

QString vacuityPassedText(const VacuityCheck& check)
{
    return vacuityFormText(check.form)
           + (check.hinted ? QStringLiteral(", along the hint's schedule") : QString());
}

VacuityCheck runVacuityCheck(const VerifyConfig& config, const QString& workDir,
                             const QString& yosys, const QString& smtbmc, int steps,
                             const QStringList& wholeStart, ProofClock& clock)
{
    VacuityCheck check;
    const QDir dir(workDir);
    // An experiment's assumption over the module's output needs the module.
    static const QRegularExpression namesModule(QStringLiteral("\\bdout_module\\b"));
    const bool mayLeaveOut = !qEnvironmentVariable("IPGEN_VERIFY_ASSUME").contains(namesModule);
    if (mayLeaveOut) {
        const QString miter = dir.filePath(QStringLiteral("cover_miter.v"));
        const QString script = dir.filePath(QStringLiteral("cover.ys"));
        MiterScriptFiles files; // no module
        files.reference = dir.filePath(QStringLiteral("reference.v"));
        files.miter = miter;
        files.techmap = dir.filePath(QStringLiteral("edgemap.v"));
        files.smt2 = dir.filePath(QStringLiteral("cover_init.smt2"));
        files.json = dir.filePath(QStringLiteral("cover.json"));
        files.freeSmt2 = dir.filePath(QStringLiteral("cover.smt2"));
        if (!writeWorkFile(miter, miterVerilog(config, config.moduleName, false))
            || !writeWorkFile(script, yosysScript(files)))
            return check;
        check.step = QStringLiteral("the vacuity check (yosys)");
        check.cover = runTool(yosys, {QStringLiteral("-q"), QStringLiteral("-s"), script}, workDir,
                              clock);
        if (check.cover.timedOut)
            return check;
        if (!check.cover.started || check.cover.exitCode != 0) {
            Host::error(QStringLiteral("verify: yosys cannot build the miter without the module "
                                       "for the vacuity check:\n%1")
                            .arg(check.cover.output.trimmed()));
            return check;
        }
        if (!moduleAddsFormalCells(readWorkFile(dir.filePath(QStringLiteral("miter.json"))),
                                   readWorkFile(dir.filePath(QStringLiteral("cover.json")))))
            check.form = VacuityCheck::Form::WithoutModule;
    }
    // --noincr: z3 solves each step afresh with its whole preprocessing,
    // which its incremental mode leaves out; a write of many storage words
    // per step takes it minutes otherwise.
    const QStringList cover = {QStringLiteral("-s"), QStringLiteral("z3"), QStringLiteral("--unroll"),
                               QStringLiteral("--noincr"), QStringLiteral("-c"), QStringLiteral("-t"),
                               QString::number(steps)};
    // Without the module, the memory starts free: the word shown is written
    // in the run.
    const QStringList smt2 = check.form == VacuityCheck::Form::WithoutModule
                                 ? QStringList{QStringLiteral("cover.smt2")}
                                 : wholeStart;
    check.step = QStringLiteral("the vacuity check");
    // First along the hint's schedule, with half the time left: a run found
    // there is a run under the assumptions. When there is none (or the half
    // runs out), the cover without the hint decides.
    if (!writeWorkFile(dir.filePath(QStringLiteral("hint.smtc")), scheduleHint(config)))
        return check;
    clock.beginStage(clock.leftMs() / 2);
    check.cover = runTool(smtbmc,
                          cover + QStringList{QStringLiteral("--smtc"), QStringLiteral("hint.smtc")}
                              + smt2,
                          workDir, clock);
    clock.endStage();
    const bool failed = check.cover.output.contains(QLatin1String("Status: FAILED"));
    if (!check.cover.timedOut && !failed) {
        check.hinted = check.cover.output.contains(QLatin1String("Status: PASSED"));
        check.ran = true; // passed, or a tool's failure for the caller to report
        return check;
    }
    check.cover = runTool(smtbmc, cover + smt2, workDir, clock);
    check.ran = !check.cover.timedOut;
    return check;
}

QString scheduleHint(const VerifyConfig& config)
{
    // Step 0: both clocks low (their value before power-up counts as high).
    // Step 1: a write. Step 2: a read. Pipeline: step 3 clkb low again, step
    // 4 the output register loads.
    QString hint = QStringLiteral(
        "state 0\nassume (not [clka])\nassume (not [clkb])\n"
        "state 1\nassume [clka]\nassume [cea]\nassume (not [clkb])\n"
        "state 2\nassume [clkb]\nassume [ceb]\nassume (not [resetb])\n");
    if (config.memory.pipeline)
        hint += QStringLiteral("state 3\nassume (not [clkb])\n"
                               "state 4\nassume [clkb]\nassume [oce]\nassume (not [resetb])\n");
    return hint;
}

} // namespace Host
