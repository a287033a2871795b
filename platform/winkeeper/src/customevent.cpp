#include "customevent.h"

static_assert(CustomEvent::kEventType == 1016, "peers compare the event type with 1016");

CustomEvent::CustomEvent(int messageRole, const QString &message)
    : QEvent(kEventType)
    , m_messageRole(messageRole)
    , m_message(message)
{
}

CustomEvent::~CustomEvent() = default;

int CustomEvent::messageRole() const
{
    return m_messageRole;
}

QString CustomEvent::message() const
{
    return m_message;
}
