// Confirmation: the checks in order, the configuration file, then the module
// generator and its outputs.

#include "ram_rsdp_dialog.h"
#include "ui_ram_rsdp_config.h"

#include "core/editormanager.h"
#include "core/projectmanager.h"
#include "dev/devicearg.h"
#include "host/messages.h"
#include "ipcore/ipcorefunctions.h"
#include "ipcore/kvmodgenproxy.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace ModRsdp {

namespace {

QString argLine(const QString& key, const QString& value)
{
    return QStringLiteral("%1 %2").arg(key).arg(value);
}

// Why the memory file the field names cannot be read, in the words of the
// field and of the path the user gave; empty when it is there. Said before
// anything is written: the generator would name only its mod file's line.
// What the file holds, and files that are no regular files, the generator
// checks when it reads it.
QString memoryFileProblem(const QString& outputDir, const QString& given)
{
    if (given.isEmpty())
        return QString();
    const QString path = IPCore::resolveInstanceFilePath(outputDir, given);
    const QFileInfo info(path);
    QString why;
    if (info.isSymLink() && !info.exists())
        why = QStringLiteral("is a symbolic link to a file that does not exist");
    else if (!info.exists())
        why = QStringLiteral("does not exist");
    else if (info.isDir())
        why = QStringLiteral("is a directory, not a file");
    else
        return QString();
    const bool relative = QFileInfo(QDir::fromNativeSeparators(given)).isRelative();
    const auto shown = [](QString text) {
        return text.replace(QLatin1Char('\n'), QLatin1String("\\n"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    };
    return QStringLiteral("Memory Initialization File (MEM_FILE) \"%1\": %2 %3%4.")
        .arg(shown(given), shown(QDir::toNativeSeparators(path)), why,
             relative ? QStringLiteral("; a relative path is taken against the output "
                                       "directory %1")
                            .arg(QDir::toNativeSeparators(outputDir))
                      : QString());
}

} // namespace

void Ram_Rsdp_Dialog::accept()
{
    const QStringList fileErrors = checkFileOptions();
    if (!fileErrors.isEmpty()) {
        showErrorMsg(fileErrors);
        return;
    }
    if (!calculateResourcesUsage())
        return;
    const QString memoryFile = memoryFileProblem(createPath(), ui->editMemoryFile->text());
    if (!memoryFile.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Error"), memoryFile, QMessageBox::Ok,
                             QMessageBox::Ok);
        return;
    }
    if (!checkModuleName())
        return;
    if (!checkFileExisting())
        return;
    if (!saveConfig()) {
        // Going on would report an instance that cannot be re-opened.
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("The IP configuration file %1 could not be written.")
                                 .arg(createPath() + QLatin1Char('/') + fileName()
                                      + QLatin1String(".ipc")),
                             QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (generate())
        QDialog::accept();
}

bool Ram_Rsdp_Dialog::generate()
{
    const QString modFile = writeModFile();
    if (modFile.isEmpty())
        return false;

    const IPCore::FileType type = fileType();
    {
        KvModGenProxy proxy(nullptr);
        if (proxy.startModGen(modFile, type, false) != 0)
            return false;
    }

    const bool verilog = type == IPCore::Verilog;
    const QString base = createPath() + QLatin1Char('/') + fileName();
    const QString modulePath = base + (verilog ? QLatin1String(".v") : QLatin1String(".vhd"));
    const QString templatePath = base + (verilog ? QLatin1String("_tmp.v") : QLatin1String("_tmp.vhd"));

    if (!QFileInfo::exists(modulePath)) {
        QMessageBox::warning(this, tr("Warning"), tr("Generation failed!"), QMessageBox::Ok,
                             QMessageBox::Ok);
        return false;
    }
    // The project is the last file the confirmation writes: when it cannot
    // be updated, the confirmation fails and every file it wrote is put back,
    // before an editor shows a module that would then be gone.
    {
        const Host::ErrorRecorder recorder;
        // The same instance in the other language is this module no more:
        // a project listing both would hold two modules of one name.
        const QString otherModule =
            QDir::cleanPath(base + (verilog ? QLatin1String(".vhd") : QLatin1String(".v")));
        Core::IProject* project = Core::ProjectManager::currentProject();
        if (project && project->files().contains(otherModule))
            project->update(QStringList() << modulePath, QStringList() << otherModule);
        else
            IPCore::addFilesToProject(QStringList() << modulePath);
        if (!recorder.errors().isEmpty())
            return false;
    }
    Core::EditorManager::openEditor(modulePath, false);
    Core::EditorManager::openEditor(templatePath, false);
    return true;
}

QString Ram_Rsdp_Dialog::writeModFile()
{
    QStringList lines;
    lines << IPCore::modfileHeader(device());
    lines << argLine(QStringLiteral("-mod_name"), moduleName());
    lines << argLine(QStringLiteral("-file_name"), fileName());
    // The directory's one form on disk, from which the memory file's
    // relative path below is made too: reached through a link or not, the
    // instance's files hold the same text.
    lines << argLine(QStringLiteral("-path"),
                     IPCore::canonicalInstanceDir(createPath()) + QLatin1Char('/'));
    lines << argLine(QStringLiteral("-type"), QStringLiteral("RAM_SDP"));
    lines << argLine(QStringLiteral("-file_type"), IPCore::fileTypeString(fileType()));
    lines << argLine(QStringLiteral("-depth_0"), QString::number(ui->spinBoxDepthA->value()));
    lines << argLine(QStringLiteral("-depth_1"), QString::number(ui->spinBoxDepthB->value()));
    lines << argLine(QStringLiteral("-width_0"), QString::number(ui->spinBoxWidthA->value()));
    lines << argLine(QStringLiteral("-width_1"), QString::number(ui->spinBoxWidthB->value()));
    // From the index, not the shown text: a translation must not change the value.
    lines << argLine(QStringLiteral("-read_mode"),
                     ui->comBoxReadMode->currentIndex() == 0 ? QStringLiteral("bypass")
                                                             : QStringLiteral("pipeline"));
    lines << argLine(QStringLiteral("-reset_mode"),
                     ui->radioSync->isChecked() ? QStringLiteral("sync") : QStringLiteral("async"));
    // The configuration file's form of the path (saveConfig()), so that the
    // mod file agrees with it whoever confirmed the dialog, and from where.
    const QString memFile = IPCore::instanceFilePath(createPath(), ui->editMemoryFile->text());
    if (!memFile.isEmpty()) {
        lines << argLine(QStringLiteral("-init_file"), memFile);
        lines << argLine(QStringLiteral("-init_match"), ui->radioDimensionMatchA->isChecked()
                                                            ? QStringLiteral("port_A")
                                                            : QStringLiteral("port_B"));
    }
    lines << argLine(QStringLiteral("-revision"), QStringLiteral("true"));
    return IPCore::genModFile(fileName(), createPath(), lines);
}

} // namespace ModRsdp
