/*
 * Reads names and values out of loosely shaped JSON entries and centres pop-ups on the screen.
 * Malformed input yields empty results instead of errors, so callers test for emptiness.
 */
#include "popupentries.h"

#include "managerwindow.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace PopupEntries {

QString textOf(const QJsonObject &entry, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = entry.value(QLatin1String(key));
        // An empty string also ends the search; only a missing key or another JSON type moves on
        // to the next key.
        if (value.isString())
            return value.toString();
        if (value.isDouble()) {
            const double number = value.toDouble();
            // Whole numbers go through qint64 to avoid exponent notation: 12000000 stays
            // "12000000". The limit keeps the cast exact.
            return std::trunc(number) == number && std::fabs(number) < 1e15
                ? QString::number(qint64(number))
                : QString::number(number);
        }
    }
    return QString();
}

QString nameOf(const QJsonValue &entry)
{
    if (entry.isString())
        return entry.toString();
    return textOf(entry.toObject(), {"userName", "nickName", "nick", "studentName", "name"});
}

QJsonArray arrayOf(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    return document.isArray() ? document.array() : QJsonArray();
}

void place(QWidget *popup)
{
    QRect area;
    // A child widget is moved in its parent's coordinates, a window in global ones, hence rect()
    // here and screen geometry below.
    if (QWidget *parent = popup->parentWidget(); parent && !popup->isWindow()) {
        area = parent->rect();
    } else if (QMainWindow *main = ManagerWindow::Instance().getMainWindowPtr(); main && main->isVisible()) {
        area = main->frameGeometry();
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    popup->move(area.center() - QPoint(popup->width() / 2, popup->height() / 2));
}

} // namespace PopupEntries
