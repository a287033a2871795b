#include "userevent.h"

#include "modalbox.h"

#include <QApplication>

UserEvent::UserEvent(int type) : QEvent(QEvent::Type(type)) {}

UserEvent::~UserEvent() = default;

void UserEvent::setData(QMap<QString, QVariant> *data)
{
    m_data.reset(data);
}

QString UserEvent::type() const
{
    return m_data ? m_data->value(QStringLiteral("type")).toString() : QString();
}

const UserEvent *UserEvent::from(QEvent *event)
{
    if (!event || event->type() != QEvent::Type(kType))
        return nullptr;
    return dynamic_cast<const UserEvent *>(event);
}

void UserEvent::warnUntyped()
{
    QApplication::beep();
    ModalBox::warning(nullptr, QStringLiteral("警告"), QStringLiteral("事件类型为空，请联系技术人员"));
}
