#pragma once

#include "proofrun.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Host {

struct VerifyConfig;

namespace Proof {

// The words where a module most often parts from the documented RAM: the
// first and the last two storage words, every lane of the wide words that
// hold them, on either port the words one address bit away from its first
// (with every lane, and the first lane through the other port), and on port
// A the first addresses at and beyond its depth. A
// search for a counterexample that writes and reads only these is small
// enough for the solver at any depth (docs/verify.md, "The search").
struct SearchFocus {
    std::vector<std::int64_t> portA;  // port A addresses, below and beyond depth A
    std::vector<std::int64_t> portB;  // port B addresses, below depth B
    std::vector<std::int64_t> storage; // the storage words that these touch
};

SearchFocus searchFocus(const VerifyConfig& config);

// Constraint files of the search (yosys-smtbmc .smtc):
// the inputs' addresses within the focus at every step;
QString focusAddresses(const VerifyConfig& config, const SearchFocus& focus);
// the reference's storage words of the focus holding their documented
// power-up content (`storage`: its memory's name in the .smt2).
QString focusContent(const VerifyConfig& config, const SearchFocus& focus, const QString& storage);

// Both clocks fixed for `steps` steps, as a constraint file: the order of
// edges of a write, its read and the output register's load, twice, as
// short as it goes (both low at step 0; clka rises at 1 and 5, clkb at 2, 4
// and 6; each falls in the step after). With the clocks no longer free, the search through a
// write port that is many storage words wide takes seconds instead of
// minutes; the other inputs stay free.
QString clockSchedule(int steps);

// The inputs of the first `steps` steps of a trace (TraceStep maps, as
// readTrace gives them) fixed, as a constraint file: to replay a trace found
// from a start that is not the real power-up from the real one.
// (One-bit inputs are Bools to the solver; a value that is not all 0 and 1
// is left free.)
QString fixedInputs(const std::vector<TraceStep>& trace, int steps, const QStringList& inputs);

// The inputs of a read of the storage word `narrowAddress` from power-up, as
// a trace for fixedInputs(): both clocks low at step 0, then rising clkb
// edges with ceb and oce high and resetb low at steps 1 and 3 (the read
// register, then the output register), no write. `steps` steps.
std::vector<TraceStep> readOfWord(const VerifyConfig& config, std::int64_t narrowAddress, int steps);

} // namespace Proof
} // namespace Host
