#pragma once

#include "winkeeper_export.h"

#include <QEvent>
#include <QString>

// A role-tagged message sent synchronously to the main window by the login store.
class WINKEEPER_EXPORT CustomEvent : public QEvent
{
public:
    static constexpr QEvent::Type kEventType = QEvent::Type(QEvent::User + 16);  // 1016

    enum MessageRole : int {
        LoginFinished = 0x100100,  // message: the page address to open
        LogoutFinished = 0x100101, // message: empty
    };

    CustomEvent(int messageRole, const QString &message);
    ~CustomEvent() override;

    int messageRole() const;
    QString message() const;

    // Sends the event synchronously to the registered main window; false
    // (and a log line) when there is none.
    static bool sendToMainWindow(int messageRole, const QString &message);

private:
    int m_messageRole;
    QString m_message;
};
