#pragma once

#include "components_export.h"

#include <QWidget>

class QHBoxLayout;
class QMouseEvent;
class QPushButton;

// Title bar of the player windows: a row for the window's own buttons
// ("contentWidget", starting with "btn_changeTheme") followed by minimise,
// maximise and close, in that order. A drag widget: pressing the left button
// on the bar (not on one of its buttons) and moving drags its window, unless
// dragging is switched off (setDrag).
class COMPONENTS_EXPORT FrameTitle : public QWidget
{
    Q_OBJECT
public:
    explicit FrameTitle(QWidget *parent = nullptr);
    ~FrameTitle() override;

    // The three window buttons in their order: minimise, maximise, close.
    QList<QPushButton *> windowButtons() const;
    QPushButton *minimizeButton() const { return m_minimize; }
    QPushButton *maximizeButton() const { return m_maximize; }
    QPushButton *closeButton() const { return m_close; }

    QWidget *contentWidget() const { return m_content; }
    QHBoxLayout *contentLayout() const { return m_contentLayout; }

    void setProtectEyes(bool on);
    bool protectEyes() const { return m_protectEyes; }

    // Whether a press and move on the bar drags its window; on at construction.
    void setDrag(bool on);
    bool dragEnabled() const { return m_drag; }

signals:
    void sigMinimize();
    void sigMaximize();
    void sigClose();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_content = nullptr;
    QHBoxLayout *m_contentLayout = nullptr;
    QPushButton *m_minimize = nullptr;
    QPushButton *m_maximize = nullptr;
    QPushButton *m_close = nullptr;
    bool m_protectEyes = false;
    bool m_drag = true;
    bool m_dragging = false;
    // Where the pointer held the window: its offset from the window's top left.
    QPoint m_grabOffset;
};
