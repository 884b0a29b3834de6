/*
 * Supplies the editor, MIME type, working directory and file dialog services that the rest of the
 * program calls, for runs with a window and for runs without one. Three function-local statics
 * hold what a front end may install: a parent for dialogs, an editor handler and an open-file
 * hook. Each has a setter, and the callers' methods consult it at the time of the call, so it must
 * be set before the first call that should see it. Without an editor handler a shared placeholder
 * editor is returned; without a hook the Qt file dialog opens.
 */
#include "core/editormanager.h"
#include "core/idecore.h"
#include "core/projectmanager.h"
#include "core/viewmanager.h"
#include "te/taskengine.h"
#include "utils/fileutils.h"
#include "utils/pinfigure.h"
#include "ipcore/modulegendialog.h"

#include "host/messages.h"
#include "modgen/initfile.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>


namespace Core {

namespace {
// "*.mi *.mem ...": every extension the generator reads an initialization file by.
QStringList initFilePatterns()
{
    // With extensions "mi" and "mem" this gives "*.mi" and "*.mem"; the extensions must therefore
    // come without a dot of their own.
    QStringList patterns;
    for (const std::string& extension : rsdp::initFileExtensions())
        patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    return patterns;
}

QPointer<QWidget>& dialogParentRef()
{
    // A QPointer turns null when its widget is destroyed, so dialogParent() then returns null and
    // not a dangling pointer.
    static QPointer<QWidget> parent;
    return parent;
}

EditorManager::Handler& editorHandler()
{
    // An empty handler is the state without a window; openEditor() tests for it before calling.
    static EditorManager::Handler handler;
    return handler;
}
} // namespace

QWidget* ViewManager::dialogParent() { return dialogParentRef().data(); }
void ViewManager::setDialogParent(QWidget* parent) { dialogParentRef() = parent; }

IEditor::~IEditor() = default;

IEditor* EditorManager::openEditor(const QString& path, bool newEditor)
{
    Q_UNUSED(newEditor);
    // The check comes before the handler, so a handler is called only with the path of an existing
    // file. A directory fails it too.
    if (!QFileInfo(path).isFile()) {
        Host::warning(QStringLiteral("cannot open an editor: %1 does not exist").arg(path));
        return nullptr;
    }
    if (editorHandler())
        return editorHandler()(path);
    // Without a window there is no editor to open, and nothing is said: a
    // command-line run reports the files it wrote. One shared, path-less
    // editor object stands for the editors not opened.
    static IEditor batchEditor{QString()};
    // The object is static and the same for each caller, so no caller may delete it or tell two
    // paths apart by it.
    return &batchEditor;
}

void EditorManager::setHandler(Handler handler) { editorHandler() = std::move(handler); }

MimeType::MimeType(const QString& type, const QString& comment, const QStringList& patterns)
    : m_type(type), m_comment(comment), m_patterns(patterns)
{
}

QString MimeType::filterString() const
{
    if (isNull())
        return QString();
    // For the VHDL type this gives "VHDL File (*.vhd *.vhdl)", the form QFileDialog takes as a
    // filter. Both texts go into one arg() call, so a "%1" inside the comment would not be
    // replaced in turn.
    return QStringLiteral("%1 (%2)").arg(m_comment, m_patterns.join(QLatin1Char(' ')));
}

MimeType MimeDatabase::findByType(const QString& type) const
{
    // Built once, at the first call: the initialization file patterns are read from the generator
    // then and kept for the whole run.
    static const MimeType known[] = {
        MimeType(QStringLiteral("text/mi"), QStringLiteral("Memory Initialization File"),
                 initFilePatterns()),
        MimeType(QStringLiteral("text/x-verilog"), QStringLiteral("Verilog File"),
                 {QStringLiteral("*.v")}),
        MimeType(QStringLiteral("text/x-vhdl"), QStringLiteral("VHDL File"),
                 {QStringLiteral("*.vhd"), QStringLiteral("*.vhdl")}),
        MimeType(QStringLiteral("text/x-ipc"), QStringLiteral("IP Configuration File"),
                 {QStringLiteral("*.ipc")}),
    };
    for (const MimeType& m : known)
        if (m.type() == type)
            return m;
    // A type that is not in the table gives a default-constructed MimeType and no message.
    return MimeType();
}

MimeDatabase* IdeCore::mimeDatabase()
{
    static MimeDatabase db;
    return &db;
}

} // namespace Core

namespace TE {

QString DesignManager::workingDir() const
{
    // The project is looked up at each call, so the answer follows a change of project; the
    // process's current directory serves when there is none.
    if (Core::IProject* p = Core::ProjectManager::currentProject())
        return p->directory();
    return QDir::currentPath();
}

TaskEngine* TaskEngine::instance()
{
    static TaskEngine engine;
    return &engine;
}

DesignManager* TaskEngine::designManager() { return &m_designManager; }

} // namespace TE

namespace Utils {

PinFigure::PinFigure(const QString& name, int direction, bool isBus, Qt::AlignmentFlag side)
    : m_name(name), m_direction(direction), m_isBus(isBus), m_side(side)
{
}

namespace {
FileUtils::OpenFileHook& openFileHook()
{
    static FileUtils::OpenFileHook hook;
    return hook;
}

} // namespace

// Walks up from the parent widget to the nearest module dialog with a non-empty output path and
// resolves `dir` against it. With the output path "/work/ip", "init/a.mi" gives
// "/work/ip/init/a.mi" and an empty `dir` gives "/work/ip". An absolute `dir`, or no such dialog,
// returns `dir` just as it came, untrimmed.
QString FileUtils::startDirectory(QWidget* parent, const QString& dir)
{
    QString outputDir;
    for (QWidget* w = parent; w && outputDir.isEmpty(); w = w->parentWidget())
        if (auto* dialog = qobject_cast<IPCore::ModuleGenDialog*>(w))
            outputDir = dialog->createPath();
    const QString given = QDir::fromNativeSeparators(dir.trimmed());
    if (outputDir.isEmpty() || (!given.isEmpty() && QFileInfo(given).isAbsolute()))
        return dir;
    if (given.isEmpty())
        return QDir::toNativeSeparators(outputDir);
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(outputDir).filePath(given)));
}

// Turns "All Files (*.*)" into "All Files (*)", as "*.*" matches only names with a dot. The
// lookarounds take "*.*" only as a whole pattern, between a bracket or blank on each side, so
// "a*.*" stays as it is.
QString FileUtils::shownFilter(QString filter)
{
    static const QRegularExpression allFiles(QStringLiteral("(?<=[( ])\\*\\.\\*(?=[ )])"));
    return filter.replace(allFiles, QStringLiteral("*"));
}

QString FileUtils::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter, QString* selectedFilter,
                                   QFileDialog::Options options)
{
    // The hook gets `dir` and `filter` as the caller gave them, without the changes made for the
    // dialog below, and `selectedFilter` is left untouched.
    if (openFileHook())
        return openFileHook()(caption, dir, filter);
    return QFileDialog::getOpenFileName(parent, caption, startDirectory(parent, dir),
                                        shownFilter(filter), selectedFilter, options);
}

void FileUtils::setOpenFileHook(OpenFileHook hook) { openFileHook() = std::move(hook); }

} // namespace Utils
