#pragma once

#include "components_export.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class ClassMarkPanel;
class QWidget;

// The mark list of a recorded lesson: a panel over a rectangle of the playing
// window that lists the lesson's marks, question cards and red envelopes in
// time order, each with a button that plays from it. It asks both mark
// requests without blocking the window; the panel says while it waits and
// when nothing could be read. One for the process, never freed. GUI thread only.
class COMPONENTS_EXPORT ClassMark : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    static ClassMark &Instance();

    // Opens the panel over rect of parent for the lesson; onOpened runs once it
    // shows (the window hides its bars), onClosed once it closes again (the
    // bars come back). Opening it again while open reads the lesson again in
    // place; for another window the first is closed first. No parent: nothing.
    void show(qint64 lessonId, const QRect &rect, QWidget *parent, Callback onClosed, Callback onOpened);
    // Closes the panel; its onClosed runs. Nothing when it is closed.
    void close();
    bool isOpen() const;

    // The panel while it exists (tests read its rows).
    QWidget *panel() const;

signals:
    // A row's play button: play from this moment.
    void markPlayRequested(quint64 shotTimeMs);
    // Both requests of the last opening have answered (or failed).
    void loaded();

private:
    ClassMark();

    QPointer<ClassMarkPanel> m_panel;
    Callback m_onClosed;
    quint64 m_generation = 0;
};
