#pragma once

#include "components_export.h"

#include <QObject>
#include <QString>

class QWidget;

// Short-lived messages. showToast returns at once; the message closes itself.
class COMPONENTS_EXPORT Toast : public QObject
{
    Q_OBJECT
public:
    static void showToast(int kind, const QString &text, QWidget *parent = nullptr);

    // Every shown toast is also announced here, so hosts and tests can follow them.
    static Toast *notifier();

    // How long a toast stays up; tests may shorten it.
    static int displayMs();
    static void setDisplayMs(int ms);

signals:
    void toastShown(int kind, const QString &text);

private:
    Toast() = default;
};
