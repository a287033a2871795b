#pragma once

#include "quizpanel_export.h"

#include <QString>
#include <QWidget>

#include <memory>

class InteractiveGmaeUserNameWidget;

namespace Ui {
class VideoLinkWheatWidget;
}

// The content of a game video cell: the surface the engine renders the user's
// video into, with the user's circular head photo in its middle while there is
// no video. A name strip may be attached; it is laid over the cell's lower edge
// where the cell stands when it is attached.
class QUIZPANEL_EXPORT InteractiveGameVideoWidget : public QWidget
{
    Q_OBJECT
public:
    enum LinkType { LinkTypeHeadPhoto = 0, LinkTypeVideo = 1 };

    explicit InteractiveGameVideoWidget(QWidget *parent = nullptr);
    ~InteractiveGameVideoWidget() override;

    QWidget *getWidgetBackground() const;
    // 0 shows the head photo, 1 hides it, other values change nothing.
    void setLineType(int type);
    void setHeadPhoto(const QString &path);
    InteractiveGmaeUserNameWidget *getUserNameWidget() const { return m_usernameWidget; }
    // Attaches the strip (none detaches), moves it over the lower edge and shows it.
    void setUsernameWidget(InteractiveGmaeUserNameWidget *widget);
    void setMute(bool mute);
    // Makes the content translucent; the flag makes no difference.
    void setMuteVideo(bool mute);

private:
    std::unique_ptr<Ui::VideoLinkWheatWidget> ui;
    InteractiveGmaeUserNameWidget *m_usernameWidget = nullptr;
};
