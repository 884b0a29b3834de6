/*
 * Builds the make dependency file of one run and writes it. writeRunDependencies gathers outputs
 * and inputs from the host's records of written and read files, adds the core's library, has
 * dependencyText turn both lists into rules and passes the text to writeDependencyFile. The
 * records are read at the time of the call, so the run's own files must have been written before
 * it.
 */
#include "depfile.h"

#include "host/inputfiles.h"
#include "host/pluginloader.h"
#include "host/writtenfiles.h"
#include "ipcore/ipcorefunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace IPGen {

namespace {

// As the build system names it: relative below the current directory.
QString shownPath(const QString& path)
{
    // With /w as the current directory, /w/ip/../ip/ram.v becomes ip/ram.v, while /opt/x.so stays
    // absolute.
    const QString abs = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString here = QDir::currentPath();
    return IPCore::isUnderDir(here, abs) ? QDir(here).relativeFilePath(abs) : abs;
}

} // namespace

QString makeEscaped(const QString& path)
{
    QString text;
    // Length of the run of backslashes directly before the current character. Only a space or tab
    // needs it: a name with one backslash before a space comes out with three, the original, its
    // double and the one that escapes the space.
    int backslashes = 0;
    for (int i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        // A bare colon would end make's list of targets (make stops at the
        // file: "multiple target patterns"); a drive letter's stays as it is.
        const bool driveLetter = i == 1 && path.at(0).isLetter();
        if (c == QLatin1Char(':') && !driveLetter) {
            text += QLatin1Char('\\');
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            text += QString(backslashes, QLatin1Char('\\'));
            text += QLatin1Char('\\');
        } else if (c == QLatin1Char('#')) {
            text += QLatin1Char('\\');
        } else if (c == QLatin1Char('$')) {
            text += QLatin1Char('$');
        }
        // Updated after the branches above, which need the count without the current character.
        backslashes = c == QLatin1Char('\\') ? backslashes + 1 : 0;
        text += c;
    }
    return text;
}

QString dependencyText(const QStringList& outputs, const QStringList& inputs, QString& problem)
{
    // Checked before any text is built, since no escape can carry a line break and the name would
    // split the rule.
    for (const QStringList* list : {&outputs, &inputs})
        for (const QString& f : *list)
            if (f.contains(QLatin1Char('\n')) || f.contains(QLatin1Char('\r'))) {
                problem = QStringLiteral("%1: a line break in a file name cannot be written "
                                         "in a dependency file")
                              .arg(QDir::toNativeSeparators(f));
                return QString();
            }
    QStringList targets;
    for (const QString& f : outputs)
        targets << makeEscaped(shownPath(f));
    QStringList sources;
    for (const QString& f : inputs)
        sources << makeEscaped(shownPath(f));
    // Outputs a.d and a.v with input a.ipc give "a.d a.v:", a continued line with a.ipc, then
    // "a.ipc:" as a rule of its own.
    QString text = targets.join(QLatin1Char(' ')) + QLatin1Char(':');
    for (const QString& s : sources)
        text += QStringLiteral(" \\\n ") + s;
    text += QLatin1Char('\n');
    for (const QString& s : sources)
        text += s + QStringLiteral(":\n");
    return text;
}

QString writeRunDependencies(const QString& file, const QString& instanceFile,
                             bool instanceIsInput, const QString& projectFile,
                             const Host::PluginLoader& loader, const IPCore::BaseIPCore* core)
{
    // Gives paths one form, since they are compared as plain strings below. An empty path stays
    // empty, so without a project file nothing is left out on its account.
    const auto clean = [](const QString& f) {
        return f.isEmpty() ? f : QDir::cleanPath(QFileInfo(f).absoluteFilePath());
    };
    const QString instance = clean(instanceFile);
    // The dependency file comes first: a build system can take it as the
    // target of the run (it is written last, so it is never older than what
    // the run wrote), whatever the names of the files the instance makes.
    QStringList outputs{clean(file)};
    for (const QString& f : Host::writtenFiles())
        if (f != clean(projectFile) && f != clean(file) && !(instanceIsInput && f == instance))
            outputs << f;
    // The one entry is the dependency file itself, put there above.
    if (outputs.size() == 1)
        return QStringLiteral("--depfile %1: the run wrote no file to name in it")
            .arg(QDir::toNativeSeparators(file));
    QStringList inputs;
    if (instanceIsInput)
        inputs << instance;
    // The cast only lets contains() compare the pointer with a list of non-const ones; the core is
    // not changed.
    for (const Host::LoadedPackage& package : loader.packages())
        if (package.cores.contains(const_cast<IPCore::BaseIPCore*>(core)))
            inputs << clean(package.libraryPath);
    // A file that the run both read and wrote stays an output only; listed on both sides it would
    // depend on itself.
    for (const QString& f : Host::inputFiles())
        if (!inputs.contains(f) && !outputs.contains(f))
            inputs << f;
    QString problem;
    const QString text = dependencyText(outputs, inputs, problem);
    if (!problem.isEmpty())
        return QStringLiteral("--depfile %1: %2").arg(QDir::toNativeSeparators(file), problem);
    return writeDependencyFile(file, text);
}

QString writeDependencyFile(const QString& file, const QString& text)
{
    // QSaveFile replaces the target only in commit(), so a failed write leaves an earlier
    // dependency file as it was.
    QSaveFile out(file);
    // Encoded as file names are, so that the bytes match the names on disk.
    const QByteArray bytes = QFile::encodeName(text);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return QStringLiteral("--depfile %1: cannot write it: %2")
            .arg(QDir::toNativeSeparators(file), out.errorString());
    Host::recordWrittenFile(file);
    return QString();
}

} // namespace IPGen
