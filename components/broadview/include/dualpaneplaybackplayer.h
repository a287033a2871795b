#pragma once

#include "broadview_export.h"

#include <QVariant>
#include <QWidget>

class FrameTitle;

// The second-screen playback window. Its title bar's close button runs the
// window's close road, which the control lock may refuse.
class BROADVIEW_EXPORT DualpanePlayBackPlayer : public QWidget
{
    Q_OBJECT
public:
    explicit DualpanePlayBackPlayer(QWidget *parent = nullptr);
    ~DualpanePlayBackPlayer() override;

    FrameTitle *getTitleBar() const { return m_titleBar; }
    void setPlayMarked(bool marked) { m_playMarked = marked; }
    bool playMarked() const { return m_playMarked; }
    void setLessonId(int lessonId) { m_lessonId = lessonId; }

signals:
    // 0 minimised, 2 closed (parameter: the lesson id).
    void sigWindowState(int state, const QVariant &parameter);

private:
    void onCloseClicked();

    FrameTitle *m_titleBar = nullptr;
    bool m_playMarked = false;
    int m_lessonId = 0;
};
