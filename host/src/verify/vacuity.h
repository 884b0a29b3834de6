#pragma once

#include "proofrun.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

namespace Host {

struct VerifyConfig;

// The vacuity check: under the miter's assumptions, some run from power-up
// shows on dout a word written since power-up, read after it was written
// and not overwritten (the miter's cover, see miterfiles.h).
//
// The assertion, proven before this check, already says that the module
// agrees with the reference on every run that the assumptions allow. So
// when the module adds no constraint of its own, a run
// that reaches the cover in the miter without the module reaches it in the
// whole miter too, and the other way round: the check runs on the miter
// without the module, which the solver handles in a fraction of the time.
// (The module's free values do not change that: the assertion holds for
// every choice of them.)
// Otherwise (or when an experiment's assumption names dout_module) it runs
// on the whole miter.
struct VacuityCheck {
    enum class Form { WithoutModule, WholeMiter };
    Form form = Form::WholeMiter;
    bool ran = false; // false: cover holds nothing; an error was reported or
                      // the time ran out (cover.timedOut)
    bool hinted = false; // the cover was reached along scheduleHint()
    ToolRun cover;    // the yosys-smtbmc run (or the yosys run that stopped)
    QString step;     // what ran last, for a time limit's message
};

// The cells of a netlist that Yosys wrote as JSON that constrain a run
// ($assume, $assert, $cover, $live, $fair, $equiv), counted by type; empty
// for an unreadable one.
std::map<QString, int> constraintCells(const QByteArray& netlistJson);

// Whether the netlist has no value that a cover must reach for every choice
// ($allconst, $allseq); the solver's own choices ($anyconst, $anyseq) are
// fine.
bool onlyFreeValuesAreExistential(const QByteArray& netlistJson);

// Whether the module under test adds constraints of its own: the whole
// miter's (`wholeJson`) constraints are not exactly those of the miter
// without the module (`reducedJson`) and its one assertion, or it has a
// universally quantified value. (A value that the solver picks, $anyseq or
// $anyconst, as the proof makes each unknown value of the module, does not
// matter: the assertion holds for each choice.)
bool moduleAddsFormalCells(const QByteArray& wholeJson, const QByteArray& reducedJson);

// Runs the check in `workDir`, which holds reference.v, edgemap.v and the
// whole miter's files; writes cover_miter.v, cover.ys and cover.smt2 there
// for the form without the module, and hint.smtc. `steps` is the cover's
// bound; `wholeStart` the yosys-smtbmc arguments (constraint files, then
// the .smt2) of the whole miter from the start that the proof assumed: in
// cover mode a run that breaks an assertion fails the cover, and the
// assertion holds only from there. The cover is searched along
// scheduleHint() first, with half the time left, then without it.
VacuityCheck runVacuityCheck(const VerifyConfig& config, const QString& workDir,
                             const QString& yosys, const QString& smtbmc, int steps,
                             const QStringList& wholeStart, ProofClock& clock);

// Constraints (yosys-smtbmc's .smtc) that fix the clocks and enables of the
// first steps to the shortest run that reaches the cover: a write at step 1,
// its read at step 2 and, in pipeline mode, the output register at step 4;
// addresses and data stay free. They only add assumptions, so a cover
// reached with them is reached without them.
QString scheduleHint(const VerifyConfig& config);

// " on the miter without the module" or " on the whole miter", for messages.
QString vacuityFormText(VacuityCheck::Form form);
// The same, and ", along the hint's schedule" when the cover was reached so.
QString vacuityPassedText(const VacuityCheck& check);

} // namespace Host
