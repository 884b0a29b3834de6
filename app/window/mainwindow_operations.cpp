/*
 * Shows the progress of child operations in a small widget and copies the messages of their
 * reports into the log. add() takes in an operation and starts a timer; refresh() then redraws
 * text, tool tip and button on each tick, on each finish and on each change of the waiting count.
 * When nothing runs, refresh() stops the timer and hides the widget, until add() starts it again.
 */
#include "mainwindow_operations.h"

#include "host/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

namespace IPGen {

namespace {

// Formats minutes and two-digit seconds, with fractions cut off and no hours: 75400 ms gives
// "1:15", 3725000 ms gives "62:05".
QString clockText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

OperationIndicator::OperationIndicator(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_cancel(new QToolButton(this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("operationIndicator"));
    m_label->setObjectName(QStringLiteral("operationText"));
    m_bar->setRange(0, 0); // busy: the tools tell nothing of how far they are
    m_bar->setMaximumWidth(80);
    m_bar->setMaximumHeight(m_label->sizeHint().height());
    m_bar->setTextVisible(false);
    m_cancel->setObjectName(QStringLiteral("operationCancel"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setToolTip(tr("Stop the running operations"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label);
    row->addWidget(m_bar);
    row->addWidget(m_cancel);
    // The waiting ones are dropped before the running ones are cancelled; otherwise an operation
    // that ends could let the next one start.
    connect(m_cancel, &QToolButton::clicked, this, [this] {
        m_waiting = 0;
        emit cancelled();
        for (ChildOperation* op : running())
            op->cancel();
        refresh();
    });
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &OperationIndicator::refresh);
    hide();
}

void OperationIndicator::setWaiting(int count)
{
    m_waiting = count;
    refresh();
}

void OperationIndicator::add(ChildOperation* operation)
{
    // An idle indicator begins a new count. While anything runs or waits, the finished operations
    // stay in the list, so that the total does not shrink.
    if (running().isEmpty() && m_waiting == 0) {
        m_operations.clear();
        m_done = 0;
    }
    m_operations << operation;
    connect(operation, &ChildOperation::finished, this, [this] {
        ++m_done;
        refresh();
    });
    m_timer->start();
    refresh();
}

QList<ChildOperation*> OperationIndicator::running() const
{
    QList<ChildOperation*> ops;
    // The pointer turns null when its operation is deleted; the entry is skipped here but still
    // counts in the total.
    for (const QPointer<ChildOperation>& op : m_operations)
        if (op && op->isRunning())
            ops << op;
    return ops;
}

QString OperationIndicator::text() const
{
    const QList<ChildOperation*> ops = running();
    if (ops.isEmpty())
        return QString();
    const ChildOperation* op = ops.first();
    QString text = tr("%1 %2: %3, %4")
                       .arg(op->name(), QFileInfo(op->instance()).completeBaseName(), op->step(),
                            clockText(op->elapsedMs()));
    // With three operations added, one of them finished, and two waiting, this gives "2 of 5".
    const int all = m_operations.size() + m_waiting;
    if (all > 1)
        text = tr("%1 of %2: %3").arg(m_done + 1).arg(all).arg(text);
    else if (op->total() > 0)
        text = tr("%1 of %2: %3").arg(qMin(op->done() + 1, op->total())).arg(op->total()).arg(text);
    return text;
}

void OperationIndicator::refresh()
{
    const QList<ChildOperation*> ops = running();
    if (ops.isEmpty()) {
        m_timer->stop();
        hide();
        return;
    }
    m_label->setText(text());
    QStringList all;
    for (const ChildOperation* op : ops)
        all << tr("%1 %2: %3").arg(op->name(), QDir::toNativeSeparators(op->instance()),
                                    op->step());
    m_label->setToolTip(all.join(QLatin1Char('\n')));
    // Cancel is greyed out only when every running operation has been cancelled already; one added
    // later enables it again.
    bool stopping = true;
    for (const ChildOperation* op : ops)
        stopping = stopping && op->isCancelled();
    m_cancel->setEnabled(!stopping);
    show();
}

void logReportMessages(const QList<OperationMessage>& messages, bool everything)
{
    using Kind = OperationMessage::Kind;
    // Messages are logged in report order. Errors and warnings are tested before the flag, so they
    // pass either way.
    for (const OperationMessage& m : messages) {
        if (m.kind == Kind::Error)
            Host::error(m.text);
        else if (m.kind == Kind::Warning)
            Host::warning(m.text);
        else if (!everything)
            continue;
        else if (m.kind == Kind::Info)
            Host::info(m.text);
        else if (m.kind == Kind::Box && m.answer != QLatin1String("Yes"))
            Host::warning(QStringLiteral("%1: %2").arg(m.title, m.text));
    }
}

} // namespace IPGen
