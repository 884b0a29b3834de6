#include "host/messageboxcatcher.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

// A box is answered from a zero timer rather than from the Show event itself:
// the box adds its automatic Ok button only in its own showEvent, which runs
// after the application's event filters, and a click delivered from inside
// show() would arrive before the box's modal loop has started.

namespace Host {

namespace {

QMessageBox::StandardButton standardDefault(QMessageBox* box)
{
    if (QPushButton* b = box->defaultButton())
        return box->standardButton(b);
    return QMessageBox::NoButton;
}

// The button that answers the box when no policy decides: its default button,
// else Ok, else the first button it has.
QAbstractButton* fallbackButton(QMessageBox* box)
{
    if (QPushButton* b = box->defaultButton())
        return b;
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        return ok;
    const QList<QAbstractButton*> all = box->buttons();
    return all.isEmpty() ? nullptr : all.first();
}

} // namespace

MessageBoxCatcher::MessageBoxCatcher(QObject* parent)
    : QObject(parent)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

MessageBoxCatcher::~MessageBoxCatcher()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void MessageBoxCatcher::setPolicy(Policy policy)
{
    m_policy = std::move(policy);
}

void MessageBoxCatcher::setObserver(std::function<void(const CaughtBox&)> observer)
{
    m_observer = std::move(observer);
}

bool MessageBoxCatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* box = qobject_cast<QMessageBox*>(watched);
        // One pending answer per box and catcher; the property names this catcher.
        const QByteArray pending =
            "_host_catcher_" + QByteArray::number(quintptr(this), 16);
        if (box && !box->property(pending.constData()).toBool()) {
            box->setProperty(pending.constData(), true);
            QPointer<QMessageBox> guard(box);
            QTimer::singleShot(0, this, [this, guard, pending] {
                if (!guard)
                    return;
                guard->setProperty(pending.constData(), QVariant());
                // Another catcher may have answered it already.
                if (guard->isVisible())
                    answer(guard);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void MessageBoxCatcher::answer(QMessageBox* box)
{
    CaughtBox caught;
    caught.title = box->windowTitle();
    caught.text = box->text();
    caught.buttons = box->standardButtons();
    caught.defaultButton = standardDefault(box);
    caught.answer = QMessageBox::NoButton;

    QAbstractButton* press = nullptr;
    if (m_policy) {
        const QMessageBox::StandardButton choice = m_policy(caught);
        if (choice != QMessageBox::NoButton)
            press = box->button(choice);
    }
    if (!press)
        press = fallbackButton(box);

    caught.answer = press ? box->standardButton(press) : QMessageBox::NoButton;
    if (press)
        press->click();
    else
        box->reject();

    m_boxes.append(caught);
    if (m_observer)
        m_observer(caught);
}

} // namespace Host
