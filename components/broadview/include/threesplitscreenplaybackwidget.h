#pragma once

#include "broadview_export.h"

#include <QWidget>

// The three-split playback window.
class BROADVIEW_EXPORT ThreeSplitScreenPlaybackWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ThreeSplitScreenPlaybackWidget(QWidget *parent = nullptr);
    ~ThreeSplitScreenPlaybackWidget() override;

    void setMarked(bool marked) { m_marked = marked; }
    bool marked() const { return m_marked; }

    // After the main window's state changed: the title bar and toolbar
    // are marked as mapped so they take input again, and the window repaints.
    void setEventMap();

signals:
    void sigEventMapped();

private:
    bool m_marked = false;
};
