#pragma once

#include "childoperation.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

namespace IPGen {

// The window's progress indicator, in its status bar: the running operation
// (the first of several, with "N of M", the operations waiting their turn
// counted in, or the operation's own progress over several instances), its step and its elapsed time, a busy bar and Cancel, which
// stops every running operation and drops the waiting ones. Hidden while
// none runs.
class OperationIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit OperationIndicator(QWidget* parent = nullptr);

    void add(ChildOperation* operation);
    // How many operations wait their turn (not started yet).
    void setWaiting(int count);
    QList<ChildOperation*> running() const;
    QString text() const;
    QToolButton* cancelButton() const { return m_cancel; }

signals:
    // Cancel was pressed: the waiting operations are to be dropped.
    void cancelled();

private:
    void refresh();

    QList<QPointer<ChildOperation>> m_operations; // since the indicator was last idle
    int m_done = 0;
    int m_waiting = 0;
    QLabel* m_label;
    QProgressBar* m_bar;
    QToolButton* m_cancel;
    QTimer* m_timer;
};

// The messages of an operation's report into the window's log: errors and
// warnings always; with `everything`, its info lines too, and each message
// box it did not answer Yes to, as a warning "TITLE: TEXT".
void logReportMessages(const QList<OperationMessage>& messages, bool everything);

} // namespace IPGen
