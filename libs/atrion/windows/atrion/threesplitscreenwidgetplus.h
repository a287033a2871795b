#pragma once

#include "atrion_export.h"

#include "rtcmanager.h"
#include "threesplitalternativeclassroom.h"

#include <QByteArray>
#include <QString>

#include <memory>

class LinkCellPool;

namespace atrion {

class ThreeSplitScreenToolBarWidget;

// The frame's alternative three-split classroom, offered to a host (the
// controller never makes one): the kit's alternative window with the frame's
// bars, monitor, cells and pop-ups, the link-mic state kept in "handsUp" and
// "communication", the four cells handed out by the kit's pool and stood in
// one row over the courseware, the frame's way out (its withdrawal or hang-up
// before the room is left, the controller told to close its class and show
// the main window), and the controller as the receiver of its screenshots,
// settings and refresh buttons. The host hides it itself. GUI thread only.
class ATRION_EXPORT ThreeSplitScreenWidgetPlus : public ThreeSplitAlternativeClassroom
{
    Q_OBJECT
public:
    // The last argument is not used; the courseware addresses serve layout 5.
    ThreeSplitScreenWidgetPlus(QWidget *parent, const QString &chatUrl, int mode, const QString &lecturerCoursewareUrl,
                               const QString &counselorCoursewareUrl, const QString &pushStreamStatus);
    ~ThreeSplitScreenWidgetPlus() override;

    // The toolbar's volume applied again, then as the kit's.
    void showThreeSplitWidget(const QString &chatUrl, int mode, QString lecturerCoursewareUrl,
                              const QString &counselorCoursewareUrl);

    // ---- The row of link-mic cells ----
    // A free cell for the user (type: PeopleType), named by the unified id,
    // with its name label; without a name the user's information is asked
    // for, with one the head photo. No cell for an id that has one, and none
    // for a fifth user.
    void addVideoWidget(int type, int userId, const QString &unifiedId, const QString &name,
                        const QString &avatar);
    void removeVideoWidget(const QString &unifiedId);
    // Frees every cell in place.
    void removeAllVideoWidget() override;
    void relayoutVideoLinkWheatWidget();
    // The native window of the user's cell; null without one.
    HWND getCurrentWId(const QString &unifiedId) const;
    // The service's answers for a cell (nothing connects HttpUtil's signals
    // here: the host hands them on); the buffers stay the caller's, a null
    // one changes nothing.
    void setUserInfo(QString &unifiedId, QByteArray *reply);
    void setPhoto(QString &unifiedId, QByteArray *data);

    atrion::ThreeSplitScreenToolBarWidget *frameToolBar() const;

    // ---- The classroom window's link-mic side: the row's cells ----
    quintptr addOwnCell(const QString &key) override;
    void addOtherCell(const QString &uid, const QString &name, const QString &avatar) override;
    void removeCell(const QString &uid) override;
    void removeAllCells() override;
    QWidget *linkCell(const QString &uid, bool gameCellWhileGaming) const override;

protected:
    VideoInteractiveStatus closingStatus() const override;
    void windDownLinkMic() override;

private:
    std::unique_ptr<LinkCellPool> m_cellPool;
};

} // namespace atrion
