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

private:
    bool m_marked = false;
};
