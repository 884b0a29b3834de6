#include "mainwindow.h"

#include "editorarea.h"
#include "mainwindow_operations.h"
#include "projectpane.h"
#include "requests.h"

#include "core/projectmanager.h"
#include "host/messages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMessageBox>
#include <QTimer>

// The main window's long operations on an instance: its proof (ipgen verify
// FILE --json) and its test bench (ipgen testbench FILE --json), each in a
// process of its own, so that the window stays responsive for their minutes,
// with the progress indicator and Cancel of the status bar; the result is
// logged when it ends. While one runs the instance is busy.

namespace IPGen {

namespace {

// The report of a proof, as lines for the log; its error messages (the
// refusal's reason) when it has no verdict.
void logVerifyResult(const QString& shown, const OperationReport& report)
{
    const QJsonObject& o = report.members;
    const int exitCode = report.exitCode;
    const QString status = o.value(QStringLiteral("status")).toString();
    const QString seconds = QString::number(o.value(QStringLiteral("seconds")).toDouble(), 'f', 1);
    const QString method = o.value(QStringLiteral("method")).toString();
    if (status == QLatin1String("proven") && exitCode == 0) {
        Host::info(QCoreApplication::translate("MainWindow", "%1: PROVEN: %2 (%3 s)")
                       .arg(shown, method, seconds));
        return;
    }
    if (status == QLatin1String("counterexample")) {
        Host::error(QCoreApplication::translate("MainWindow", "%1: COUNTEREXAMPLE: %2 (%3 s)")
                        .arg(shown, method, seconds));
        Host::error(QCoreApplication::translate("MainWindow", "%1: first difference: %2")
                        .arg(shown, o.value(QStringLiteral("firstDifference")).toString()));
        Host::info(QCoreApplication::translate("MainWindow", "%1: wrote the trace %2")
                       .arg(shown, o.value(QStringLiteral("vcd")).toString()));
        return;
    }
    if (status == QLatin1String("not proven")) {
        Host::warning(QCoreApplication::translate("MainWindow", "%1: NOT PROVEN: %2 (%3 s)")
                          .arg(shown, o.value(QStringLiteral("reason")).toString(), seconds));
        return;
    }
    // Refused or broken: the errors it gave (all its messages when none is
    // an error).
    QStringList reasons;
    for (const QString& error : report.errors())
        reasons << error.trimmed();
    if (reasons.isEmpty())
        for (const OperationMessage& m : report.messages)
            reasons << (m.kind == OperationMessage::Kind::Warning
                            ? QStringLiteral("warning: ") + m.text
                            : m.text);
    if (reasons.isEmpty())
        reasons << (report.command.isEmpty()
                        ? QCoreApplication::translate("MainWindow", "no result (exit status %1)")
                              .arg(exitCode)
                        : QCoreApplication::translate("MainWindow", "status '%1' (exit status %2)")
                              .arg(status).arg(exitCode));
    for (const QString& r : reasons)
        Host::error(QCoreApplication::translate("MainWindow", "%1: not verified: %2")
                        .arg(shown, r));
}

// What an instance's files are on disk: each file's size and time of its
// last change, to tell whether they changed while an operation read them.
using FileStates = QMap<QString, QString>;

FileStates fileStates(const QString& ipc)
{
    FileStates states;
    for (const QString& f : QStringList(ipc) + ProjectPane::instanceOutputs(ipc)) {
        const QFileInfo info(f);
        states.insert(f, info.exists() ? QStringLiteral("%1 %2").arg(info.size()).arg(
                                             info.lastModified().toMSecsSinceEpoch())
                                       : QString());
    }
    return states;
}

QStringList changedFiles(const FileStates& before, const FileStates& after)
{
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            changed << QDir::toNativeSeparators(it.key());
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            changed << QDir::toNativeSeparators(it.key());
    return changed;
}

// The test benches an instance may have: "<file>_tb.v" and "<file>_tb.vhd"
// beside its .ipc file.
QStringList benchFiles(const QString& ipc)
{
    const QFileInfo info(ipc);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    return {base + QLatin1String("_tb.v"), base + QLatin1String("_tb.vhd")};
}

// The temporary files that a write of `target` leaves beside it when it is
// stopped midway: the target's name, a dot and six letters or digits.
QStringList partialWrites(const QString& target)
{
    const QFileInfo info(target);
    QStringList found;
    for (const QFileInfo& f : QDir(info.absolutePath())
                                  .entryInfoList({info.fileName() + QLatin1String(".??????")},
                                                 QDir::Files | QDir::Hidden))
        found << f.absoluteFilePath();
    return found;
}

} // namespace

ChildOperation* MainWindow::operationOf(const QString& file) const
{
    return m_operations.value(file);
}

bool MainWindow::isVerifying(const QString& file) const
{
    const ChildOperation* op = m_operations.value(file);
    return op && op->name() == tr("Verify");
}

bool MainWindow::refuseBusy(const QString& file, const QString& action)
{
    const ChildOperation* op = m_operations.value(file);
    if (!op)
        return false;
    Host::error(tr("%1: not done (%2): %3 is running on this instance; wait until it ends, or "
                   "cancel it")
                    .arg(QDir::toNativeSeparators(file), action, op->name()));
    return true;
}

CommonOptions MainWindow::commonOptions() const
{
    // An operation reads the instance as the window does: with the window's
    // plug-ins and its open project (a core may read a file name relative
    // to the project's directory).
    CommonOptions common;
    common.pluginDir = m_pluginDir;
    if (Core::IProject* project = Core::ProjectManager::currentProject())
        common.project = project->filePath();
    return common;
}

QString MainWindow::operationProgram() const
{
    return m_verifyProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_verifyProgram;
}

ChildOperation* MainWindow::track(const QString& name, const QString& file,
                                  const StartedOperation& started)
{
    ChildOperation* op = started.child;
    if (!op) {
        // The window's caller puts every operation in a child; one that ran
        // here has ended already and has nothing to track.
        if (started.placement != Placement::InProcess)
            Host::error(tr("%1: %2 did not start: %3")
                            .arg(QDir::toNativeSeparators(file), name, started.failure));
        return nullptr;
    }
    m_operations.insert(file, op);
    m_project->setBusy(file, name);
    m_indicator->add(op);
    connect(op, &ChildOperation::finished, this, [this, file, op] {
        m_operations.remove(file);
        m_project->setBusy(file, QString());
        op->deleteLater();
        // The next one waiting, once this one's result is logged.
        QTimer::singleShot(0, this, &MainWindow::startNextWaiting);
    });
    return op;
}

int MainWindow::verifyAll()
{
    int added = 0;
    for (const QString& ipc : m_project->instances())
        if (!isBusy(ipc) && !m_waiting.contains(ipc)) {
            m_waiting << ipc;
            ++added;
        }
    if (added == 0) {
        Host::warning(tr("Verify All: no instance to verify that is not busy"));
        return 0;
    }
    Host::info(tr("Verify All: %n instance(s) to verify, one after another", nullptr, added));
    m_indicator->setWaiting(m_waiting.size());
    startNextWaiting();
    return added;
}

void MainWindow::startNextWaiting()
{
    // One proof at a time: each takes the machine's time as it is.
    for (const QPointer<ChildOperation>& op : qAsConst(m_operations))
        if (op && op->name() == tr("Verify"))
            return;
    while (!m_waiting.isEmpty()) {
        const QString next = m_waiting.takeFirst();
        if (!isBusy(next) && QFileInfo::exists(next) && verifyInstance(next))
            break;
    }
    m_indicator->setWaiting(m_waiting.size());
}

bool MainWindow::cancelOperation(const QString& file)
{
    ChildOperation* op = m_operations.value(file);
    if (!op)
        return false;
    op->cancel();
    return true;
}

void MainWindow::stopAllOperations()
{
    m_waiting.clear();
    m_indicator->setWaiting(0);
    const QList<QPointer<ChildOperation>> ops = m_operations.values();
    for (ChildOperation* op : ops)
        if (op)
            op->stopAndWait();
}

bool MainWindow::verifyInstance(const QString& file)
{
    const QString shown = QDir::toNativeSeparators(file);
    if (refuseBusy(file, tr("Verify")))
        return false;
    const FileStates before = fileStates(file);
    VerifyRequest request;
    request.common = commonOptions();
    request.file = file;
    ChildOperation* op = startOperation(tr("Verify"), file, request);
    if (!op)
        return false;
    connect(op, &ChildOperation::finished, this,
            [op, file, shown, before](int, bool crashed, const QByteArray&, const QByteArray&) {
                if (op->isCancelled()) {
                    Host::warning(tr("%1: not verified: cancelled").arg(shown));
                    return;
                }
                if (crashed) {
                    Host::error(tr("%1: not verified: the proof's process crashed").arg(shown));
                    return;
                }
                // A proof of files that were replaced meanwhile is a proof of
                // neither the old nor the new ones.
                const QStringList changed = changedFiles(before, fileStates(file));
                if (!changed.isEmpty()) {
                    Host::error(tr("%1: not verified: %2 changed while the proof ran; verify "
                                   "it again")
                                    .arg(shown, changed.join(QStringLiteral(", "))));
                    return;
                }
                logVerifyResult(shown, op->report());
            });
    Host::info(tr("%1: verifying...").arg(shown));
    return true;
}

bool MainWindow::writeTestBench(const QString& file)
{
    const QString shown = QDir::toNativeSeparators(file);
    if (refuseBusy(file, tr("Write Test Bench")))
        return false;
    QStringList existing;
    for (const QString& bench : benchFiles(file))
        if (QFileInfo::exists(bench))
            existing << QDir::toNativeSeparators(bench);
    TestbenchRequest request;
    request.common = commonOptions();
    request.file = file;
    if (!existing.isEmpty()) {
        const QString text = tr("The test bench already exists:\n%1\n\nReplace it?")
                                 .arg(existing.join(QLatin1Char('\n')));
        if (QMessageBox::question(this, tr("Write Test Bench"), text,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes) {
            Host::info(tr("%1: the test bench was kept; none was written").arg(shown));
            return false;
        }
        request.force = true;
    }
    QMap<QString, QStringList> partial; // leftovers of a stopped write that were there before
    for (const QString& bench : benchFiles(file))
        partial.insert(bench, partialWrites(bench));
    ChildOperation* op = startOperation(tr("Write Test Bench"), file, request);
    if (!op)
        return false;
    connect(op, &ChildOperation::finished, this,
            [this, op, file, partial](int, bool, const QByteArray&, const QByteArray&) {
                if (op->isCancelled())
                    for (auto it = partial.begin(); it != partial.end(); ++it)
                        for (const QString& left : partialWrites(it.key()))
                            if (!it.value().contains(left))
                                QFile::remove(left);
                finishWriteTestBench(file, op->isCancelled(), op->report());
            });
    Host::info(tr("%1: writing the test bench...").arg(shown));
    return true;
}

void MainWindow::finishWriteTestBench(const QString& file, bool cancelled,
                                      const OperationReport& report)
{
    const QString shown = QDir::toNativeSeparators(file);
    // A run that printed no document of its own said nothing here before.
    const bool reported = report.shape == OperationReport::Shape::Batch;
    if (reported)
        logReportMessages(report.messages, false);
    const QStringList written = report.written;
    if (cancelled) {
        Host::warning(written.isEmpty() || !reported
                          ? tr("%1: Write Test Bench cancelled; no test bench was written")
                                .arg(shown)
                          : tr("%1: Write Test Bench cancelled after the bench was written")
                                .arg(shown));
        return;
    }
    if (!reported || report.exitCode != 0 || written.isEmpty()) {
        Host::error(tr("%1: no test bench was written").arg(shown));
        return;
    }
    for (const QString& bench : written) {
        Host::info(tr("Wrote the test bench %1.").arg(QDir::toNativeSeparators(bench)));
        m_editors->openFile(bench);
    }
}

} // namespace IPGen
