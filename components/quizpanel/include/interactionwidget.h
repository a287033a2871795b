#pragma once

#include "quizpanel_export.h"

#include "peopletype.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class InteractionPackUpWidget;
class InteractionThumbnail;
class VideoLinkWheatWidget;

namespace Ui {
class InteractionWidget;
}

// The link-mic panel: a column of video cells, one per linked user, over the
// lower-left corner of the classroom window, each with a name label. A pack-up
// button at its right edge collapses it into a list of names and expands it
// again. Users added without a name get it, and their head photo, from the
// service: the classroom window connects HttpUtil's userInfo and headPhoto
// signals to onUserInfo and onDownloadPhoto.
//
// The panel, its cells and labels are frameless windows placed in screen
// coordinates from the classroom window's geometry whenever relayout runs.
// GUI thread only.
class QUIZPANEL_EXPORT InteractionWidget : public QWidget
{
    Q_OBJECT
public:
    // The parent is the classroom window.
    explicit InteractionWidget(QWidget *parent = nullptr);
    ~InteractionWidget() override;

    // A process-wide panel without a parent window; the classroom windows make their own.
    static InteractionWidget *getInstance();
    static void freeSingleton();

    // Adds a cell for the user unless one exists; without a name the service
    // is asked for it, with one only the head photo is fetched.
    void addWidget(PeopleType type, const QString &uid, const QString &name, const QString &headPhoto);
    // The form the all-in-one frame calls, with the user's number before the id
    // (0 for the student himself in the whole-body layout, else the engine's
    // user id): the cell is keyed by the id alone, so the number changes nothing.
    void addWidget(PeopleType type, int number, const QString &uid, const QString &name, const QString &headPhoto);
    void removeWidget(const QString &uid);
    // Removes every user: empty, hidden and expanded again.
    void clear();
    // Sizes and places the panel, cells, labels, list and pack-up button.
    void relayout();
    // The surface the engine draws that user's video into, or null.
    QWidget *getCurrentWidget(const QString &uid) const;
    void hideWidgets();
    void showWidgets();
    void showPickUpButton();

    bool isExpanded() const { return m_expanded; }

    // Where downloaded head photos are kept: "tmp" in the application folder.
    static QString photoFolder();
    // The file in photoFolder() for a user's photo: the uid when it is a plain
    // name, else its hash; empty when it would not lie inside the folder.
    static QString photoFile(const QString &uid);
    // "userInfoUrl" with "uIds" and "live_room_id", each value percent-encoded.
    static QString userInfoAddress(const QString &uid);

public slots:
    void onUserInfo(const QString &uid, const QByteArray &reply);
    void onDownloadPhoto(const QString &uid, const QByteArray *data);
    void onInteractionPackUpPushButtonClicked(bool checked);

private:
    void requestUserInfo(const QString &uid);
    // The panel, then every cell and its name label, in list order.
    void setWidgetsVisible(bool visible);
    void placeBesideThumbnail();
    void setPackUpLook(bool expandLook);

    Ui::InteractionWidget *ui;
    QList<VideoLinkWheatWidget *> m_cells;
    InteractionThumbnail *m_thumbnail = nullptr;
    // A child of the classroom window; the panel deletes it only when it has none.
    QPointer<InteractionPackUpWidget> m_packUp;
    bool m_expanded = true;

    static InteractionWidget *m_sInteractionWidget;
};
