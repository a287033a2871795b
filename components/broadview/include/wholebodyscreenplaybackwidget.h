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

private:
    bool m_marked = false;
};
