#pragma once

#include "atrion_export.h"

#include <QObject>

// An empty object the frame offers; nothing in the system makes one.
class ATRION_EXPORT InteractiveLive : public QObject
{
    Q_OBJECT
public:
    explicit InteractiveLive(QObject *parent = nullptr);
    ~InteractiveLive() override;
};
