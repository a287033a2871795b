/*
 * Wraps a type number and owns the map given to it.
 */
#include "userevent.h"

UserEvent::UserEvent(int type) : QEvent(QEvent::Type(type)) {}

UserEvent::~UserEvent() = default;

void UserEvent::setData(QMap<QString, QVariant> *data)
{
    // The map must come from new, since it is freed with delete. Null drops the held map.
    m_data.reset(data);
}
