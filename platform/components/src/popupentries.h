#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>

class QWidget;

// Reading the student entries that the classroom pages hand to the praise and
// ranking pop-ups, and placing those pop-ups.
namespace PopupEntries {

// The first of the keys that holds a string or a number, as text ("" when none).
QString textOf(const QJsonObject &entry, std::initializer_list<const char *> keys);
// A student's name: the entry itself when it is a string, else its name key.
QString nameOf(const QJsonValue &entry);
// The JSON array in the text; empty when the text is no array.
QJsonArray arrayOf(const QString &json);

// Centres the pop-up over its parent (a child widget), or over the main window
// or the screen when it has none.
void place(QWidget *popup);

} // namespace PopupEntries
