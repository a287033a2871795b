#pragma once

#include "atrion_export.h"

#include <QEvent>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

// A custom event a window of the frame accepts (type 1000): it carries a heap
// map whose "type" names what happened, handed over with setData and deleted
// with the event.
class ATRION_EXPORT UserEvent : public QEvent
{
public:
    static constexpr int kType = 1000;

    explicit UserEvent(int type = kType);
    ~UserEvent() override;

    // Takes the map; a second call frees the first.
    void setData(QMap<QString, QVariant> *data);
    // Null until setData.
    QMap<QString, QVariant> *data() const { return m_data.get(); }

private:
    std::unique_ptr<QMap<QString, QVariant>> m_data;
};
