/*
 * Checks the options of the verify command, runs the proof of one instance and prints its result
 * as text or as a JSON object. readVerifyOptions returns an error text, or an empty string when
 * the options can be used. runVerify fills one VerifyResult under the instance lock, and both
 * output forms and the exit code are derived from it.
 */
#include "verifycommand.h"

#include "commands.h"
#include "instanceagreement.h"

#include "host/instancelock.h"
#include "host/messages.h"
#include "host/writtenfiles.h"

#include <QCommandLineParser>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace IPGen {

namespace {

void print(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
}

// Failed leaves the switch and shares the last return, so a value outside the enumeration is named
// FAILED as well.
QString statusName(Host::VerifyResult::Status status)
{
    switch (status) {
    case Host::VerifyResult::Status::Proven:
        return QStringLiteral("PROVEN");
    case Host::VerifyResult::Status::Counterexample:
        return QStringLiteral("COUNTEREXAMPLE");
    case Host::VerifyResult::Status::NotProven:
        return QStringLiteral("NOT PROVEN");
    case Host::VerifyResult::Status::Failed:
        break;
    }
    return QStringLiteral("FAILED");
}

} // namespace

QString readVerifyOptions(const QCommandLineParser& parser, Host::VerifyOptions& options)
{
    options = Host::VerifyOptions();
    if (parser.isSet(QStringLiteral("timeout"))) {
        const QString text = parser.value(QStringLiteral("timeout"));
        bool ok = false;
        // toInt skips spaces around the number and takes a leading plus, hence the two text tests
        // after the range: "60" passes if the maximum allows it, "0", "+60" and "60 " do not.
        const int value = text.toInt(&ok);
        if (!ok || value < 1 || value > Host::kMaxVerifyTimeout || text.trimmed() != text
            || text.startsWith('+'))
            return QStringLiteral("--timeout: expected a whole number of seconds from 1 to %1, "
                                  "got '%2'").arg(Host::kMaxVerifyTimeout).arg(text);
        options.timeoutSeconds = value;
    }
    options.moduleFile = parser.value(QStringLiteral("module"));
    options.libFile = parser.value(QStringLiteral("lib"));
    // A library is of use only with a module file, so --lib alone is refused; --module alone is
    // accepted.
    if (!options.libFile.isEmpty() && options.moduleFile.isEmpty())
        return QStringLiteral("--lib: the cell models of a netlist given with --module FILE");
    return QString();
}

int runVerify(const CommonOptions& common, const QString& file,
              const Host::VerifyOptions& options, bool json)
{
    // A proof of files that no longer follow the instance file would prove the wrong RAM.
    Host::VerifyResult r;
    // The lock object lives to the end of the function, so it spans the comparison, the proof and
    // the output.
    Host::InstanceLock lock(file);
    const QString locked = lock.take();
    // When the lock is refused or the files disagree, r stays as it was constructed, and the code
    // below reports it like any other result.
    if (!locked.isEmpty())
        Host::error(locked);
    else if (instanceFilesAgree(common, file, QStringLiteral("not verified"), nullptr))
        r = Host::verifyInstance(file, options);
    const QString status = statusName(r.status);
    // Rounded to one decimal for the text lines; the JSON object carries the unrounded number.
    const QString seconds = QString::number(r.seconds, 'f', 1);
    if (json) {
        QJsonObject o;
        o.insert(QStringLiteral("instance"), QDir::toNativeSeparators(file));
        // The JSON status is the text name in lower case, so NOT PROVEN becomes "not proven", with
        // the space kept.
        o.insert(QStringLiteral("status"), status.toLower());
        if (r.status != Host::VerifyResult::Status::Failed)
            o.insert(QStringLiteral("seconds"), r.seconds);
        if (!r.method.isEmpty())
            o.insert(QStringLiteral("method"), r.method);
        if (!r.reason.isEmpty())
            o.insert(QStringLiteral("reason"), r.reason);
        // The cycles, the first difference and the waveform path are written for a counterexample
        // only, so a reader of the JSON must look at the status before expecting these keys.
        if (r.status == Host::VerifyResult::Status::Counterexample) {
            o.insert(QStringLiteral("cycles"), QJsonArray::fromStringList(r.cycles));
            o.insert(QStringLiteral("firstDifference"), r.firstDifference);
            o.insert(QStringLiteral("vcd"), QDir::toNativeSeparators(r.vcdPath));
        }
        // The indented form of toJson ends with a line break, so none is added here. Its bytes are
        // UTF-8, unlike those of print, which uses the local encoding.
        std::printf("%s", QJsonDocument(o).toJson().constData());
    } else if (r.status == Host::VerifyResult::Status::Proven) {
        // Both values go into one arg call, so a "%2" inside the method text is not replaced by
        // the seconds.
        print(QStringLiteral("PROVEN: %1 (%2 s)").arg(r.method, seconds));
    } else if (r.status == Host::VerifyResult::Status::Counterexample) {
        print(QStringLiteral("COUNTEREXAMPLE: %1 (%2 s)").arg(r.method, seconds));
        for (const QString& c : r.cycles)
            print(QStringLiteral("  ") + c);
        print(QStringLiteral("first difference: %1").arg(r.firstDifference));
        print(QStringLiteral("wrote: %1").arg(QDir::toNativeSeparators(r.vcdPath)));
    } else if (r.status == Host::VerifyResult::Status::NotProven) {
        // The chain ends here: a Failed result has no text line on the standard output, only its
        // exit code.
        print(QStringLiteral("NOT PROVEN: %1 (%2 s)").arg(r.reason, seconds));
    }
    std::fflush(stdout);
    // A counterexample and an unfinished proof also count as failure, so a script can take ExitOk
    // to mean proven.
    return r.status == Host::VerifyResult::Status::Proven ? ExitOk : ExitFailure;
}

} // namespace IPGen
