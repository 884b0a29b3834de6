/*
 * Runs a proof in a child process and turns its outcome into log messages. verifyInstance marks
 * the file as being verified, connects the handlers and starts the process, then returns at once.
 * When the process ends, its JSON output, or failing that its error output, goes through
 * logVerifyResult. The mark in m_verifying and in the project pane allows one proof per file at a
 * time, so each way a process can end has to clear it.
 */
#include "mainwindow.h"

#include "projectpane.h"

#include "host/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

// The main window's proofs: ipgen verify FILE --json in a process of its own,
// so that the window stays responsive for the proof's minutes, its result
// logged when it ends.

namespace IPGen {

namespace {

// The result that `ipgen verify --json` printed, as lines for the log; the
// process's standard error (the refusal's reason) when it printed none.
void logVerifyResult(const QString& shown, int exitCode, const QByteArray& out,
                     const QByteArray& err)
{
    // Output that is not JSON gives an empty object, so status is empty and none of the three
    // known results match; the parse error is kept for the last fallback message.
    QJsonParseError parseError;
    const QJsonObject o = QJsonDocument::fromJson(out, &parseError).object();
    const QString status = o.value(QStringLiteral("status")).toString();
    // One decimal is shown, so 12.34 appears as 12.3; a missing value appears as 0.0.
    const QString seconds = QString::number(o.value(QStringLiteral("seconds")).toDouble(), 'f', 1);
    const QString method = o.value(QStringLiteral("method")).toString();
    // A proof counts only if the exit code agrees. "proven" with exit code 3 falls through to the
    // error handling, and with nothing on standard error it is logged as "status 'proven' (exit
    // status 3)".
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
    // Refused or broken: the errors ipgen gave on standard error (all it
    // printed there when none is marked as an error).
    const QStringList lines = QString::fromLocal8Bit(err).split('\n', Qt::SkipEmptyParts);
    // Marked lines win over the rest: "loading" followed by "error: no such file" gives the single
    // reason "no such file". mid(7) drops the seven characters of the prefix, and trimmed() also
    // removes a carriage return left by the split.
    QStringList reasons;
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("error: ")))
            reasons << line.mid(7).trimmed();
    if (reasons.isEmpty())
        reasons = lines;
    // Standard error was empty, so the message is built from what is left: the exit code alone if
    // the output could not be parsed, else the unexpected status with it.
    if (reasons.isEmpty())
        reasons << (parseError.error != QJsonParseError::NoError
                        ? QCoreApplication::translate("MainWindow", "no result (exit status %1)")
                              .arg(exitCode)
                        : QCoreApplication::translate("MainWindow", "status '%1' (exit status %2)")
                              .arg(status).arg(exitCode));
    for (const QString& r : reasons)
        Host::error(QCoreApplication::translate("MainWindow", "%1: not verified: %2")
                        .arg(shown, r));
}

} // namespace

// Returns true when a proof has been launched, which says nothing about its result; even a failure
// to start is reported through the log. False means one is already running for this file.
bool MainWindow::verifyInstance(const QString& file)
{
    const QString shown = QDir::toNativeSeparators(file);
    if (m_verifying.contains(file)) {
        Host::warning(tr("%1: its proof is still running").arg(shown));
        return false;
    }
    auto* process = new QProcess(this);
    // By default the application runs its own executable with the verify command; m_verifyProgram
    // replaces it when set.
    process->setProgram(m_verifyProgram.isEmpty() ? QCoreApplication::applicationFilePath()
                                                  : m_verifyProgram);
    // The arguments are passed as a list, so a path with spaces needs no quoting.
    process->setArguments({QStringLiteral("verify"), file, QStringLiteral("--json")});
    process->setWorkingDirectory(QFileInfo(file).absolutePath());
    m_verifying.insert(file);
    m_project->setVerifying(file, true);
    // Undoes the two marks set just above. It captures the file by value because it runs long
    // after this function has returned.
    const auto finish = [this, file] {
        m_verifying.remove(file);
        m_project->setVerifying(file, false);
    };
    connect(process, &QProcess::errorOccurred, this,
            [process, shown, finish](QProcess::ProcessError e) {
                // Only a failed start has no finished() signal after it, so only that case is
                // cleaned up here. Handling a crash here as well would log it and clear the marks
                // twice.
                if (e != QProcess::FailedToStart)
                    return; // a crash ends in finished() too
                Host::error(tr("%1: not verified: %2 could not be started: %3")
                                .arg(shown, QDir::toNativeSeparators(process->program()),
                                     process->errorString()));
                finish();
                // The process is still emitting its signal, so it is deleted later from the event
                // loop rather than directly.
                process->deleteLater();
            });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [process, shown, finish](int exitCode, QProcess::ExitStatus exitStatus) {
                // After a crash the output may be cut short, so it is not interpreted. Otherwise
                // both channels are read in one go, as QProcess has buffered them until now.
                if (exitStatus == QProcess::CrashExit)
                    Host::error(tr("%1: not verified: the proof's process crashed").arg(shown));
                else
                    logVerifyResult(shown, exitCode, process->readAllStandardOutput(),
                                    process->readAllStandardError());
                finish();
                process->deleteLater();
            });
    Host::info(tr("%1: verifying...").arg(shown));
    // Started last, after the marks and connections are in place, so that an immediate failure to
    // start still reaches its handler and clears the marks.
    process->start();
    return true;
}

} // namespace IPGen
