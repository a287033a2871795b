#pragma once

#include "components_export.h"

#include <QObject>
#include <QString>

class QWidget;

// Short-lived messages. showToast returns at once; the message shows over its
// parent (over the main window, else the screen, without one), stays for
// displayMs and then fades out over fadeMs and deletes itself. A new toast
// over the same parent replaces the one still showing there.
//
// kind chooses the place: 25 (chat-input messages) near the bottom edge,
// every other kind (20 as a rule) in the middle.
class COMPONENTS_EXPORT Toast : public QObject
{
    Q_OBJECT
public:
    static void showToast(int kind, const QString &text, QWidget *parent = nullptr);

    // Every shown toast is also announced here, so hosts and tests can follow them.
    static Toast *notifier();

    // How long a toast stays up and how long it fades; tests may shorten them.
    static int displayMs();
    static void setDisplayMs(int ms);
    static int fadeMs();
    static void setFadeMs(int ms);

    static constexpr int kDefaultDisplayMs = 2000;
    static constexpr int kDefaultFadeMs = 400;
    static constexpr int kBottomKind = 25;

signals:
    void toastShown(int kind, const QString &text);

private:
    Toast() = default;
};
