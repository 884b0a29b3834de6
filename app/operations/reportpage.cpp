/*
 * Decides whether a page may be written at a path by comparing that path with the files a project
 * depends on. Both sides of each comparison go through the same resolution, so two spellings of
 * one file end up as equal strings. The project file is tried first, then the files belonging to
 * each instance, then the listed files, and the first match supplies the refusal text.
 */
#include "reportpage.h"

#include "instancefile.h"

#include "host/instancesummary.h"
#include "host/proofrecord.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace IPGen {

namespace {

// The path the file system would write for `path`: each symbolic link
// followed (also one whose target does not exist yet), the folder resolved.
QString resolved(const QString& path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // Links are followed one at a time because canonicalFilePath() returns an empty string when
    // the target does not exist. The limit of 40 ends a cycle of links.
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    if (info.exists())
        return info.canonicalFilePath();
    // For a file not written yet only the folder can be resolved: if /p/out links to /q,
    // /p/out/r.html becomes /q/r.html. If the folder is missing too, the path is only tidied as
    // text.
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                         : dir + QLatin1Char('/') + info.fileName();
}

// Every file of the instance at `ipc`, each with what it is to the instance.
QMap<QString, QString> instanceFiles(const QString& ipc)
{
    QMap<QString, QString> files;
    const QFileInfo info(ipc);
    const QDir dir = info.absoluteDir();
    files.insert(info.absoluteFilePath(), QStringLiteral("the instance file"));
    files.insert(Host::proofRecordPath(info.absoluteFilePath()), QStringLiteral("the proof record"));
    QStringList names{info.completeBaseName()};
    const InstanceFile text = InstanceFile::read(ipc);
    // The files may be named after the key instead of the .ipc file. A key with a slash is no bare
    // name and is left out.
    if (!text.fileKey.isEmpty() && !text.fileKey.contains(QLatin1Char('/'))
        && !names.contains(text.fileKey))
        names << text.fileKey;
    static const struct {
        const char* ending;
        const char* role;
    } kFiles[] = {
        {".mod", "the mod file"},          {".v", "the module"},
        {".vhd", "the module"},            {"_tmp.v", "the module's template"},
        {"_tmp.vhd", "the module's template"}, {".v.memh", "the module's data file"},
        {".f", "the file list"},           {".core", "the FuseSoC core file"},
        {".html", "the datasheet"},        {"_tb.v", "the test bench"},
        {"_tb.vhd", "the test bench"},
    };
    for (const QString& name : names) {
        // The paths are built whether or not the files exist: ram.ipc with the key ram2 gives both
        // ram.v and ram2.v.
        for (const auto& f : kFiles)
            files.insert(dir.filePath(name + QLatin1String(f.ending)), QLatin1String(f.role));
        Host::InstanceSummary summary;
        // An empty return means the summary was read. Inserting a path already in the map replaces
        // its role, so a data file that is also the initialization file is named as the latter.
        if (readInstanceSummary(dir.filePath(name + QStringLiteral(".mod")), summary).isEmpty()
            && !summary.initFile.isEmpty())
            files.insert(summary.initFile, QStringLiteral("the initialization file"));
    }
    return files;
}

} // namespace

QString reportPageProblem(const QString& page, const QString& projectFile,
                          const QStringList& projectFiles, const QStringList& instances)
{
    const QString target = resolved(page);
    // One arg() call fills both places, so a "%2" inside a path stays as text.
    const QString refused = QStringLiteral("--html %1: not written: it is %2; give the page "
                                           "another name");
    const QString shownPage = QDir::toNativeSeparators(page);
    if (target == resolved(projectFile))
        return refused.arg(shownPage, QStringLiteral("the project file %1")
                                          .arg(QDir::toNativeSeparators(projectFile)));
    for (const QString& ipc : instances) {
        const QMap<QString, QString> files = instanceFiles(ipc);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            if (target == resolved(it.key()))
                return refused.arg(shownPage, QStringLiteral("%1 of the instance %2 (%3)")
                                                  .arg(it.value(), QDir::toNativeSeparators(ipc),
                                                       QDir::toNativeSeparators(
                                                           QDir::cleanPath(it.key()))));
    }
    // Checked last, so that a listed file already matched above gets the more exact message.
    for (const QString& file : projectFiles)
        if (target == resolved(file))
            return refused.arg(shownPage, QStringLiteral("a file the project lists (%1)")
                                              .arg(QDir::toNativeSeparators(file)));
    return QString();
}

} // namespace IPGen
