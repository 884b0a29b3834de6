#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

namespace Host {

struct VerifyConfig;

// The proof obligations of a netlist whose storage is spread over cells
// that hold memories (block-RAM cells and their models): each obligation is
// the miter with `sym` restricted to one slice of the address space (its top
// port-B address bits fixed), the assertion and the invariants restricted to
// some bits of the storage word, and only the storage cells that the view
// reads there kept whole; the cells that those bits read at other addresses
// are kept without their memories (their reads free values of the solver),
// the rest deleted (their outputs free values). The slices cover every address below the depth and, in each
// slice, the obligations every bit of the word (see docs/verify.md).
struct NetlistSlice {
    int prefixBits = 0;   // the top bits of the port-B address that are fixed
    qint64 prefix = 0;    // their value
    QVector<int> bits;    // the storage word's bits compared, ascending
    QStringList kept;     // the storage cells kept, by instance name
    // Cells that the same bits read at other addresses: kept without their
    // memories, whose reads are free values of the solver.
    QStringList stubbed;
};

// A cell of the module as it instantiates it, by the nets it reads and
// drives (its ports' directions as their models give them).
struct NetlistInstance {
    QString name;
    std::vector<int> inputs;
    std::vector<int> outputs;
    bool deletable = false; // a name that a selection can give
};

struct NetlistSlicing {
    QStringList cells;            // every storage cell of the module
    QVector<NetlistSlice> slices; // empty: no decomposition (see problem)
    QString problem;              // why there is none
    std::vector<NetlistInstance> instances; // the module's cells
    std::vector<int> dout;                  // the nets of dout, bit 0 first
};

// The Yosys script that reads the module and its cell models, writes its
// cells as it instantiates them to `instancesJson`, keeps the cells whose
// models hold memories as cells, flattens the rest, makes registers wires
// (`viewTechmap`, as in the view) and writes the module as gates to `json`.
QString sliceAnalysisScript(const QString& moduleFile, const QString& libFile,
                            const QString& moduleName, const QString& viewTechmap,
                            const QString& json, const QString& instancesJson);

// Reads the module's cells from the JSON that the script wrote first
// (`instances` stays empty where it cannot be read).
void readInstances(const QByteArray& json, const QString& moduleName, NetlistSlicing& slicing);

// The cells of the module that an obligation leaves out: the storage cells
// it neither keeps nor keeps without memories, and every cell that the
// dout bits it compares do not reach (through the cells it keeps).
QStringList cellsLeftOut(const NetlistSlicing& slicing, const NetlistSlice& slice,
                         const VerifyConfig& config);

// The obligations, found on the gates that the script wrote: the view's read
// path with ceb and oce high and resetb low is evaluated with the top address
// bits fixed, and a slice's cells are those that the read path of its bits
// reaches through what the constants leave open. Which cells are kept only
// decides whether an obligation closes, never whether it holds falsely: a
// deleted cell's outputs are free.
NetlistSlicing sliceNetlist(const QByteArray& json, const QString& moduleName,
                            const VerifyConfig& config);

} // namespace Host
