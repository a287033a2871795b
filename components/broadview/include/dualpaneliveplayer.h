#pragma once

#include "broadview_export.h"

#include <QVariant>
#include <QWidget>

class ChatCefView;
class FrameTitle;
class QCefQuery;

// The second-screen live window. Its title bar's close button runs the
// window's close road, which the control lock may refuse.
class BROADVIEW_EXPORT DualpaneLivePlayer : public QWidget
{
    Q_OBJECT
public:
    explicit DualpaneLivePlayer(QWidget *parent = nullptr);
    ~DualpaneLivePlayer() override;

    FrameTitle *getTitleBar() const { return m_titleBar; }
    // The chat page's view, created on first use.
    ChatCefView *getCefView();

signals:
    // 0 minimised, 2 closed.
    void sigWindowState(int state, const QVariant &parameter);
    void sigQCefQueryRequest(const QCefQuery &query);

private:
    void onCloseClicked();

    FrameTitle *m_titleBar = nullptr;
    ChatCefView *m_chatView = nullptr;
};
