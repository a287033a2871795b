#pragma once

#include "quizpanel_export.h"

#include <QDialog>
#include <QString>

class InteractiveGameVideoWidget;
class InteractiveGmaeUserNameWidget;
class QVBoxLayout;

// One participant's floating cell beside the game: a frameless dialog around
// an InteractiveGameVideoWidget. The classroom names it after the user id,
// sizes and places it, and finds it again by that name.
class QUIZPANEL_EXPORT InteractiveGameVideoDlg : public QDialog
{
    Q_OBJECT
public:
    explicit InteractiveGameVideoDlg(QWidget *parent = nullptr);
    ~InteractiveGameVideoDlg() override;

    void initUI();
    InteractiveGameVideoWidget *getVideoWidget() const { return m_videoWidget; }
    InteractiveGmaeUserNameWidget *getUserNameWidget() const;
    void setUsernameWidget(InteractiveGmaeUserNameWidget *widget);
    void setLineType(int type);
    void setHeadPhoto(const QString &path);
    void setMute(bool mute);
    void setMuteVideo(bool mute);

private:
    QVBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_innerLayout = nullptr;
    InteractiveGameVideoWidget *m_videoWidget = nullptr;
};
