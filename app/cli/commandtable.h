#pragma once

#include "commandline.h"

#include <vector>

class QCommandLineParser;

// The tables of ipgen's commands and options, shared by the parser
// (commandline.cpp) and the help texts (commandhelp.cpp).

namespace IPGen {

// Bit masks of commands, for the options that belong to some of them.
constexpr unsigned bit(Command c) { return 1u << unsigned(c); }
constexpr unsigned kAllCommands = ~0u;

// The commands: name, synopsis, what it does, examples.
struct CommandInfo {
    const char* name;
    Command command;
    const char* synopsis;
    const char* summary;
    std::vector<const char*> examples;
};

const std::vector<CommandInfo>& commands();

// The options: name, value name (empty: a flag), description, example, the
// commands it belongs to.
struct OptionInfo {
    const char* name;
    const char* valueName;
    const char* description;
    const char* example;
    unsigned owners;
    bool hidden;
};

const std::vector<OptionInfo>& options();

// The commands an option belongs to (bit masks); 0 for an unknown option.
unsigned ownersOf(const char* name);

// The table row of a command; null for Window.
const CommandInfo* infoOf(Command command);

// The parser with every option and the positional arguments, and the
// application's description as its help, ending with `keysText`.
void setUp(QCommandLineParser& parser, const QString& keysText = QString());

} // namespace IPGen
