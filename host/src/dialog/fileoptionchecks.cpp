#include "ipcore/modulegendialog.h"

#include "atomicwrite.h"
#include "host/dryconfirmation.h"
#include "host/messages.h"
#include "modgen/initfilereading.h"

#include "model/identifiers.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

// The checks of the general page's file options, and the boxes that report
// them, before a core's dialog writes anything.

namespace IPCore {

namespace {

const char errorTitle[] = "Error";

// Module file, second output file and configuration file of an instance;
// for Verilog also the data file that a module with an initialization file
// reads its power-up content from; and the file list, core file and
// datasheet written with the module.
QStringList instanceFiles(const QString& dir, const QString& name, FileType type)
{
    const QString ext = type == Verilog ? QStringLiteral(".v") : QStringLiteral(".vhd");
    const QString base = dir + QLatin1Char('/') + name;
    QStringList files = {base + ext, base + QLatin1String("_tmp") + ext,
                         base + QLatin1String(".ipc")};
    if (type == Verilog)
        files << base + ext + QLatin1String(".memh");
    files << base + QLatin1String(".f") << base + QLatin1String(".core")
          << base + QLatin1String(".html");
    return files;
}

// The files of an instance and its mod file whose names the file system would
// refuse, so that none is written when one of them cannot be.
QStringList nameLengthProblems(const QString& dir, const QString& name, FileType type)
{
    QStringList problems;
    QStringList files = instanceFiles(dir, name, type);
    files << dir + QLatin1Char('/') + name + QLatin1String(".mod");
    for (const QString& f : files) {
        const QString problem = Host::pathLengthProblem(f);
        if (!problem.isEmpty())
            problems << QStringLiteral("\"%1\": %2.").arg(QDir::toNativeSeparators(f), problem);
    }
    return problems;
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

QStringList ModuleGenDialog::checkFileOptions() const
{
    QStringList errors;
    if (moduleName().isEmpty())
        errors << QStringLiteral("The module name is empty.");

    const QString name = fileName();
    if (name.isEmpty()) {
        errors << QStringLiteral("The file name is empty.");
    } else {
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            errors << QStringLiteral("The file name \"%1\" contains a path separator; "
                                     "choose the directory under \"Output directory\".")
                          .arg(name);
        if (name.contains(QLatin1String("..")))
            errors << QStringLiteral("The file name \"%1\" contains \"..\".").arg(name);
        if (hasControlCharacter(name))
            errors << QStringLiteral("The file name contains a control character.");
    }

    const QString dir = createPath();
    const QString shown = QDir::toNativeSeparators(dir);
    const QFileInfo info(dir);
    if (dir.isEmpty())
        errors << QStringLiteral("The output directory is empty.");
    else if (!info.exists())
        errors << QStringLiteral("The output directory \"%1\" does not exist.").arg(shown);
    else if (!info.isDir())
        errors << QStringLiteral("The output directory \"%1\" is not a directory.").arg(shown);
    else if (!info.isWritable())
        errors << QStringLiteral("The output directory \"%1\" cannot be written.").arg(shown);
    else if (!name.isEmpty())
        errors << nameLengthProblems(dir, name, fileType());
    return errors;
}

void ModuleGenDialog::showErrorMsg(const QStringList& errors)
{
    if (errors.isEmpty())
        return;
    QMessageBox::warning(this, QString::fromLatin1(errorTitle),
                         errors.join(QLatin1Char('\n')), QMessageBox::Ok, QMessageBox::Ok);
}

bool ModuleGenDialog::checkModuleName()
{
    const bool verilog = fileType() == Verilog;
    const QString language = verilog ? QStringLiteral("Verilog") : QStringLiteral("VHDL");
    const QString name = moduleName();
    // A control character (a NUL above all) would garble the message that
    // quotes the name, so such a name is refused without quoting it.
    if (hasControlCharacter(name)) {
        QMessageBox::warning(this, QString::fromLatin1(errorTitle),
                             QStringLiteral("The module name contains a control character; "
                                            "it cannot be used in %1.")
                                 .arg(language),
                             QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    const std::string problem = rsdp::identifierProblem(
        name.toStdString(), verilog ? rsdp::HdlLanguage::Verilog : rsdp::HdlLanguage::Vhdl);
    if (problem.empty())
        return true;
    QMessageBox::warning(this, QString::fromLatin1(errorTitle),
                         QStringLiteral("The module name \"%1\" cannot be used in %2.\n%3")
                             .arg(name, language, QString::fromStdString(problem)),
                         QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

namespace {

// The generator's argument lines that the dialog's own confirmation hands
// over, learned by running it once more in a confirmation that writes
// nothing (its messages held back: the real one has just given them).
QStringList dryModLines(ModuleGenDialog* dialog)
{
    Host::DryConfirmation dry;
    {
        const Host::HeldMessages held;
        dialog->accept();
    }
    return dry.modLines();
}

// Whether the generator will read the initialization file that the lines
// name: it is read as the generator reads it, its messages held back (the
// generator gives them when it refuses the file).
bool initFileReadable(const QStringList& lines, const QString& name)
{
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8();
    const rsdp::ModFileReading reading =
        rsdp::readModFile(std::string_view(text.constData(), std::size_t(text.size())),
                          name.toStdString());
    if (!reading.errors.empty() || reading.modFile.initFile.empty())
        return true; // the generator reports the first; the second needs no file
    const rsdp::ModFile& mod = reading.modFile;
    rsdp::MiContent content;
    const Host::HeldMessages held;
    return Host::readInitFile(QString::fromStdString(mod.initFile),
                              QString::fromStdString(mod.path), mod.memory, mod.initMatch,
                              QString(), content);
}

// The initialization file that the lines name, its links resolved; empty
// when there is none. It is the user's, whatever its name.
QString initFileOf(const QStringList& lines, const QString& name)
{
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8();
    const rsdp::ModFileReading reading =
        rsdp::readModFile(std::string_view(text.constData(), std::size_t(text.size())),
                          name.toStdString());
    if (!reading.errors.empty() || reading.modFile.initFile.empty())
        return QString();
    return QFileInfo(Host::initFilePath(QString::fromStdString(reading.modFile.initFile),
                                        QString::fromStdString(reading.modFile.path)))
        .canonicalFilePath();
}

} // namespace

bool ModuleGenDialog::checkFileExisting()
{
    // A confirmation that writes nothing overwrites nothing.
    if (Host::DryConfirmation::active())
        return true;
    // What can be known before anything is written is checked before the
    // question: with an initialization file that the generator will refuse,
    // OK fails whatever the answer, so nothing is asked; the generator gives
    // the reasons, and OK's transaction puts back the configuration and mod
    // files written before it ran.
    const QString base = createPath() + QLatin1Char('/') + fileName();
    const QStringList lines = dryModLines(this);
    if (!lines.isEmpty() && !initFileReadable(lines, base + QLatin1String(".mod")))
        return true;
    bool withInitFile = false;
    for (const QString& line : lines)
        withInitFile = withInitFile || line.startsWith(QLatin1String("-init_file "));

    // Every file that OK will replace: the module's, the configuration file,
    // the mod file, and a Verilog module's data file when it gets one.
    QStringList existing;
    QStringList files = instanceFiles(createPath(), fileName(), fileType());
    // The generated files of the instance's last configuration that this one
    // does not write go (the generator removes them): the other language's,
    // and a data file that no initialization file fills any more.
    QStringList stale = instanceFiles(createPath(), fileName(),
                                      fileType() == Verilog ? VHDL : Verilog);
    if (!lines.isEmpty() && !withInitFile) {
        files.removeAll(base + QLatin1String(".v.memh"));
        stale << base + QLatin1String(".v.memh");
    }
    const QString initFile = initFileOf(lines, base + QLatin1String(".mod"));
    QStringList removed;
    for (const QString& f : stale)
        if (!files.contains(f) && QFileInfo(f).isFile() && !removed.contains(f)
            && (initFile.isEmpty() || QFileInfo(f).canonicalFilePath() != initFile))
            removed << QDir::toNativeSeparators(f);
    for (const QString& f : files)
        if (QFileInfo::exists(f))
            existing << QDir::toNativeSeparators(f);
    // The mod file is replaced where it is a file; anything else in its
    // place makes the host's writer refuse it, replacing nothing.
    if (QFileInfo(base + QLatin1String(".mod")).isFile())
        existing << QDir::toNativeSeparators(base + QLatin1String(".mod"));
    if (existing.isEmpty() && removed.isEmpty())
        return true;
    QString text;
    if (!existing.isEmpty())
        text = (existing.size() == 1 ? QStringLiteral("This file already exists:\n%1\n\n")
                                     : QStringLiteral("These files already exist:\n%1\n\n"))
                   .arg(existing.join(QLatin1Char('\n')));
    if (!removed.isEmpty())
        text += (removed.size() == 1
                     ? QStringLiteral("This file of the instance's last configuration is not "
                                      "made any more and will be removed:\n%1\n\n")
                     : QStringLiteral("These files of the instance's last configuration are "
                                      "not made any more and will be removed:\n%1\n\n"))
                    .arg(removed.join(QLatin1Char('\n')));
    text += existing.isEmpty() ? (removed.size() == 1 ? QStringLiteral("Remove it?")
                                                      : QStringLiteral("Remove them?"))
            : existing.size() == 1 ? QStringLiteral("Overwrite it?")
                                   : QStringLiteral("Overwrite them?");
    return QMessageBox::question(this, QStringLiteral("Overwrite"), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace IPCore
