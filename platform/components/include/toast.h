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
// kind chooses the place: 25 (chat-input messages) and 16 (the chat ban)
// near the bottom edge, every other kind (20 as a rule) in the middle. A
// parent too small to hold the toast (a toolbar strip) gets it just above
// itself, as a window of its own. The text is shown as plain text: it may come
// from a page or the service.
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
    static constexpr int kChatBanKind = 16;
    static bool isBottomKind(int kind) { return kind == kBottomKind || kind == kChatBanKind; }

signals:
    void toastShown(int kind, const QString &text);

private:
    Toast() = default;
};
