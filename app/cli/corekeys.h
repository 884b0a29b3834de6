#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace IPGen {

struct Invocation;

// The option keys of the core that the command line picks (--core, else the
// default), as its dialog tells them: the keys of its marked widgets and those
// it saves for its defaults. Empty, with `why` set, when the core cannot be
// loaded or shows no dialog.
// `defaults`, when given, receives what the dialog saves for its defaults.
QStringList coreOptionKeys(const Invocation& invocation, QString* coreId, QString* why,
                           QMap<QString, QString>* defaults = nullptr);

// The help's sentence on the keys of --set, from coreOptionKeys().
// `coreMissing`, when given, is set when --core names a core that could not
// be loaded: the help then ends in a usage error.
QString setKeysText(const Invocation& invocation, bool* coreMissing = nullptr);

} // namespace IPGen
