#pragma once

#include "testbenchcommand.h"

#include "host/verify.h"

#include <QString>

class QCommandLineParser;

namespace IPGen {

struct Invocation;

// The options of single commands, read from the parsed command line. Each
// returns an empty text when they are good, otherwise the reason, for a
// wrong command line.

// The test bench's options as given (defaults for those not given).
QString readTestbenchOptions(const QCommandLineParser& parser, TestbenchOptions& options);

// The proof's options as given (defaults for those not given).
QString readVerifyOptions(const QCommandLineParser& parser, Host::VerifyOptions& options);

// --shard K/N: `shard` from 1 to `shards`; empty when good, else the reason.
QString readShard(const QString& text, int& shard, int& shards);

// Why the options of `project` or `report` do not go together; empty when
// they do. Checked with the command line.
QString projectCommandError(const Invocation& invocation);

} // namespace IPGen
