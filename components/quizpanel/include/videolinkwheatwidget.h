#pragma once

#include "quizpanel_export.h"

#include <QString>
#include <QWidget>

class UsernameWidget;

namespace Ui {
class VideoLinkWheatWidget;
}

// One linked user's video cell: the background is the surface the real-time
// engine draws the user's video into, with the user's circular head photo in
// its middle. A frameless window of its own; its name label is handed to it.
class QUIZPANEL_EXPORT VideoLinkWheatWidget : public QWidget
{
    Q_OBJECT
public:
    enum LinkType { LinkTypeHeadPhoto = 0, LinkTypeVideo = 1 };

    explicit VideoLinkWheatWidget(QWidget *parent = nullptr);
    ~VideoLinkWheatWidget() override;

    QWidget *getWidgetBackground() const;
    // 0 shows the head photo, 1 hides it, other values change nothing.
    void setLineType(int type);
    // Shows the picture file as the head photo, or the default photo.
    void setHeadPhoto(const QString &path);
    // The microphone mark of the name label; nothing without one.
    void setMute(bool mute);
    // Makes the cell translucent; the flag makes no difference.
    void setMuteVideo(bool mute);
    UsernameWidget *getUserNameWidget() const { return m_usernameWidget; }
    // Stores the label; it is neither moved nor shown here.
    void setUsernameWidget(UsernameWidget *widget) { m_usernameWidget = widget; }

private:
    Ui::VideoLinkWheatWidget *ui;
    UsernameWidget *m_usernameWidget = nullptr;
};
