#pragma once

#include "host/host_global.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>

#include <functional>

namespace Host {

// What a caught message box showed.
struct CaughtBox {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton answer; // the button the catcher pressed
};

// Watches for message boxes while it lives and answers each one without a
// user: by default with its default button (Ok, else the first button), or as
// a policy decides. Used by tests and by batch regeneration.
class HOST_EXPORT MessageBoxCatcher : public QObject
{
    Q_OBJECT
public:
    using Policy = std::function<QMessageBox::StandardButton(const CaughtBox&)>;

    explicit MessageBoxCatcher(QObject* parent = nullptr);
    ~MessageBoxCatcher() override;

    void setPolicy(Policy policy);
    // Called for every box right after it was answered.
    void setObserver(std::function<void(const CaughtBox&)> observer);

    QList<CaughtBox> boxes() const { return m_boxes; }
    void clear() { m_boxes.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(QMessageBox* box);

    Policy m_policy;
    std::function<void(const CaughtBox&)> m_observer;
    QList<CaughtBox> m_boxes;
};

} // namespace Host
