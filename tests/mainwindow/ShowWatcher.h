/*
 * Filters the application's events while the object lives, so the callback runs just before the
 * widget handles its Show event.
 */
#pragma once
// Calls back for every widget shown while it lives.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <functional>

namespace windowtest {

class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(std::function<void(QWidget*)> shown) : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // QWindow objects get Show events too; the type check keeps the cast valid.
        if (event->type() == QEvent::Show && object->isWidgetType())
            m_shown(static_cast<QWidget*>(object));
        // False lets the event go on to its receiver.
        return false;
    }

private:
    std::function<void(QWidget*)> m_shown;
};

} // namespace windowtest
