#pragma once

#include "components_export.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;

// One link-mic tile of VideoInteractionLayout: the surface the real-time
// engine renders the user's video into (a native window), the user's name
// and, until video comes or for a tile without video, the head photo. Its
// object name is the uid.
class COMPONENTS_EXPORT VideoInteractionItem : public QWidget
{
    Q_OBJECT
public:
    VideoInteractionItem(const QString &uid, const QString &name, bool videoShown, bool self,
                         QWidget *parent = nullptr);
    ~VideoInteractionItem() override;

    QString uid() const { return objectName(); }
    bool isSelf() const { return m_self; }
    bool isVideoShown() const { return m_videoShown; }

    // The widget whose native window the engine renders into.
    QWidget *renderWidget() const { return m_surface; }

    QString userName() const { return m_name; }
    // Shown as plain text, cut to kNameChars characters and "...".
    void setUserName(const QString &name);
    QString shownName() const;

    // A picture that does not load keeps the default head photo.
    void setHeadPhoto(const QByteArray &picture);
    bool hasHeadPhoto() const { return m_hasPhoto; }

    static constexpr int kNameChars = 5;
    static constexpr int kPhotoRadius = 24;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChildren();

    bool m_videoShown;
    bool m_self;
    bool m_hasPhoto = false;
    QString m_name;
    QWidget *m_surface = nullptr;
    QLabel *m_photo = nullptr;
    QLabel *m_nameLabel = nullptr;
};
