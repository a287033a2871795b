#pragma once

#include "atrion_export.h"

#include "peopletype.h"
#include "rtcmanager.h"
#include "threesplitliveclassroom.h"

#include <QByteArray>
#include <QString>

#include <memory>

class LinkCellPool;

namespace atrion {

class ThreeSplitScreenToolBarWidget;

// The frame's classroom window of the three-split live layouts (LiveMode 4 and
// 5): the kit's live three-split window (its form and regions, bars, system
// monitor, pop-ups, partner courseware, classroom test, full screen, water mark
// and keys, the link-mic panel of layout 4 and the video layout of layout 5)
// with what is the frame's own: the frame's bars and monitor, the class read
// from the frame's properties, a channel switch that makes no courseware view,
// and a column of four link-mic cells with name labels and head photos that
// stacks upward from 200 px above the bottom edge at the left edge. No games,
// no hover band. The controller makes it once over the host's main window and
// shows it for each class; its close button leaves the class. GUI thread only.
class ATRION_EXPORT ThreeSplitScreenWidget : public ThreeSplitLiveClassroom
{
    Q_OBJECT
public:
    // The last three arguments are not used: the courseware addresses come
    // again with each showThreeSplitWidget.
    ThreeSplitScreenWidget(QWidget *parent, const QString &chatUrl, LiveMode mode,
                           const QString &lecturerCoursewareUrl, const QString &counselorCoursewareUrl,
                           const QString &pushStreamStatus);
    ~ThreeSplitScreenWidget() override;

    // Shows the window over the main window's screen for a class, the stored
    // room volume applied, the courseware of layout 5 prepared.
    void showThreeSplitWidget(const QString &chatUrl, LiveMode mode, QString lecturerCoursewareUrl,
                              const QString &counselorCoursewareUrl);
    // Before a line switch: the column's cells freed, the system monitor, the
    // link-mic overlay and its pop-ups hidden; the bars stay.
    void reInitUI();
    // The bars take input again.
    void setEventMap();

    // ---- The column of link-mic cells ----
    // A free cell for the user (type: PeopleType), named by the unified id,
    // with its name label; without a name the user's information is asked
    // for, with one the head photo. No cell for an id that has one, and none
    // for a fifth user.
    void addVideoWidget(int type, int userId, const QString &unifiedId, const QString &name,
                        const QString &avatar);
    void removeVideoWidget(const QString &unifiedId);
    // Frees every cell in place.
    void removeAllVideoWidget();
    void relayoutVideoLinkWheatWidget();
    // The native window of the user's cell; null without one.
    HWND getCurrentWId(const QString &unifiedId) const;
    // The service's answers for a cell (HttpUtil's userInfo and headPhoto reach
    // them too); the buffers stay the caller's, a null one changes nothing.
    void setUserInfo(QString &unifiedId, QByteArray *reply);
    void setPhoto(QString &unifiedId, QByteArray *data);
    // Where the cell at stack position k stands in the window: the left edge,
    // its bottom (k + 1) cells and 200 px above the screen's bottom edge.
    static QPoint linkCellPlace(int position, const QSize &cell, int screenHeight);

    atrion::ThreeSplitScreenToolBarWidget *frameToolBar() const;

    // The program's forced leave: the class closes, the cells go, the room is left.
    void leaveLive() override;

public slots:
    // The title bar's close: with a raised hand or a link the student confirms
    // first; then the class closes, the room is left and the chat page is told.
    void onClose();

protected:
    void closeClassroom() override { onClose(); }

private:
    std::unique_ptr<LinkCellPool> m_cellPool;
};

} // namespace atrion
