/*
 * Builders shared by the playback and live windows: a dark native area for video, a close button,
 * and the flags, name and title of a window. The two that create a widget give it to the parent
 * passed in, which then owns it; the caller still places it in a layout and connects its signals.
 */
#include "standinparts.h"

#include <QPushButton>
#include <QWidget>

namespace atrion {
namespace StandInParts {

QWidget *videoArea(QWidget *parent, const QString &objectName)
{
    auto *area = new QWidget(parent);
    area->setObjectName(objectName);
    area->setAttribute(Qt::WA_NativeWindow);
    area->setAutoFillBackground(true);
    area->setStyleSheet(QStringLiteral("background: #101418;"));
    area->setMinimumSize(160, 90);
    return area;
}

QPushButton *closeButton(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("关闭"), parent);
    button->setObjectName(QStringLiteral("pushButtonClose"));
    return button;
}

void makeWindow(QWidget *window, const QString &objectName, const QString &title)
{
    // Qt hides a visible widget when its flags change, so call this during construction, before
    // show(). The parent still owns the window.
    window->setWindowFlags(Qt::Window);
    window->setObjectName(objectName);
    window->setWindowTitle(title);
}

} // namespace StandInParts
} // namespace atrion
