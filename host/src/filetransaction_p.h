#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

// The writers' side of Host::FileTransaction.
namespace Host::Transaction {

// Whether a transaction is open: writers then keep every old file.
bool isOpen();

// Why the open transaction cannot write (its lock was not got); empty when it can.
QString blocked();

// Whether the open transaction keeps a journal: writers then announce each
// temporary file and each replacement to it before making them.
bool isJournaled();

// Each is announced, synced, before it is made; empty on success, else why
// not (the writer then fails).
QString announceTemporary(const QByteArray& temp);
QString announceReplacements(const QVector<QPair<QByteArray, QByteArray>>& targetAndOld);
QString announceLock(const QByteArray& lockFile);
QString announceShared(const QByteArray& target, const QByteArray& sha256Hex);

// Whether `target` was replaced before in the open transaction: its first
// old content is the one kept.
bool hasReplaced(const QByteArray& target);

// A file that a writer has put in place while a transaction is open. `hold`
// is the old file's second name, which the transaction now owns; empty when
// the file did not exist. `shown` is the path as the writer's caller named it,
// `target` the file itself (symbolic links resolved).
void replaced(const QString& shown, const QByteArray& target, const QByteArray& hold);

// SIGINT, SIGTERM or SIGHUP caught while a transaction was open, which acts
// once the transaction has ended; 0: none. Writers stop at the next safe point.
int stopSignal();
QString signalName(int signal);

} // namespace Host::Transaction

namespace Host {

// Temporary files, registered as they are made, so that exit and the stop
// signals remove any still there (git's tempfile). The slot, or -1.
int registerTemporary(const QByteArray& path);
void unregisterTemporary(int slot);

} // namespace Host
