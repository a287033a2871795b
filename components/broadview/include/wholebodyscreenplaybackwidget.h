#pragma once

#include "broadview_export.h"

#include <QWidget>

// The whole-body playback window.
class BROADVIEW_EXPORT WholeBodyScreenPlaybackWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WholeBodyScreenPlaybackWidget(QWidget *parent = nullptr);
    ~WholeBodyScreenPlaybackWidget() override;

    void setMarked(bool marked) { m_marked = marked; }
    bool marked() const { return m_marked; }

    // After the main window's state changed: the title bar, the toolbar and
    // the video layout, when there is one, are marked as mapped so they take
    // input again, and the window repaints.
    void setEventMap();

signals:
    void sigEventMapped();

private:
    bool m_marked = false;
};
