#pragma once
// Stands in for the client's main window: records the custom events it is
// sent, as (role, text). Header only; for tests that link Winkeeper.
#include "customevent.h"

#include <QEvent>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QString>

class CustomEventWindow : public QMainWindow
{
public:
    QList<QPair<int, QString>> received;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == CustomEvent::kEventType) {
            auto *custom = static_cast<CustomEvent *>(event);
            received.append({custom->messageRole(), custom->message()});
            return true;
        }
        return QMainWindow::event(event);
    }
};
