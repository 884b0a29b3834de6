#pragma once

#include <QByteArray>
#include <QString>

// The writers' side of Host::FileTransaction.
namespace Host::Transaction {

// Whether a transaction is open: writers then keep every old file.
bool isOpen();

// A file that a writer has put in place while a transaction is open. `hold`
// is the old file's second name, which the transaction now owns; empty when
// the file did not exist. `shown` is the path as the writer's caller named it,
// `target` the file itself (symbolic links resolved).
void replaced(const QString& shown, const QByteArray& target, const QByteArray& hold);

} // namespace Host::Transaction
