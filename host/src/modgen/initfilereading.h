#pragma once

#include "estimate/estimate.h"
#include "modgen/mifile.h"
#include "modgen/modfile.h"

#include <QString>

namespace Host {

// The file an initialization file name stands for: `given` as it is when it
// is absolute, else relative to `baseDir` (the directory the module is
// generated into). Either separator is taken.
QString initFilePath(const QString& given, const QString& baseDir);

// Reads the initialization file `given` (resolved by initFilePath()) for the
// port `match` of `memory`, in the format its content is in (the extension
// as a hint, see rsdp::readInitFileByContent()), streamed through a
// RegularFileSource. This is how the module generator reads it, and
// everything else that needs an instance's initial content reads it here.
//
// False after reporting each fault with Host::error(): a file that cannot be
// opened as `where` followed by "the initialization file PATH <why>" (`where`
// places the name, e.g. "ram.mod:12: "), and a bad content with the reader's
// own "file:line: reason" messages. True with the words in `content` and the
// format read in `content.format`, after sending the reader's warnings with
// Host::warning() and its notes with Host::info().
bool readInitFile(const QString& given, const QString& baseDir, const rsdp::SdpConfig& memory,
                  rsdp::InitMatch match, const QString& where, rsdp::MiContent& content);

} // namespace Host
