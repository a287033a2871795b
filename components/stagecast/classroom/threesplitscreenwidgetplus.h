#pragma once

#include "stagecast_export.h"
#include "threesplitclassroom.h"
#include "rtcmanager.h"
#include "threesplitlayout.h"

#include <QByteArray>
#include <QString>

namespace Ui {
class ThreeSplitScreenWidgetPlus;
}

// The second form of the three-split classroom, offered to hosts (nothing in
// the client creates it): the same regions, bars, pop-ups, cards, messages,
// full screen and leave road as the three-split window, with the link-mic
// users in four cells along the top edge of the courseware area instead of a
// panel, and no game view. GUI thread only.
class STAGECAST_EXPORT ThreeSplitScreenWidgetPlus : public ThreeSplitClassroom
{
    Q_OBJECT
public:
    // The sixth argument is not used.
    explicit ThreeSplitScreenWidgetPlus(QWidget *parent = nullptr, const QString &chatUrl = QString(),
                                        int liveMode = LiveModeThreeSplitStrip,
                                        const QString &lecturerPptUrl = QString(),
                                        const QString &counselorPptUrl = QString(),
                                        const QString &unused = QString());
    ~ThreeSplitScreenWidgetPlus() override;

    // The regions for a screen: those of the three-split window, except that
    // on a narrow screen the chat ends at the courseware's bottom edge.
    static ThreeSplitLayout layoutFor(const QSize &screen);

    // Shows the window for a class; the first argument is not used.
    void showThreeSplitWidget(const QString &chatUrl, int liveMode, QString lecturerPptUrl,
                              const QString &counselorPptUrl);
    // Loads the lecturer's or the assistant's partner page ("&os=pc"); always 0.
    int switchChannel(TeacherType type);
    void reInitUI();
    void setEventMap();
    // The driver's leave: the link ended, the cells released, the room left.
    void leaveLive() override;

    // ---- Link-mic cells ----
    // Takes the first free cell for the user: named by the unified id, the
    // name label attached, the user's information asked for, laid out again.
    // Nothing when no cell is free or the id is empty.
    void takeVideoWidget(const QString &unifiedId, const QString &name);
    // The occupied cells in one row, centred over the courseware area.
    void relayoutVideoLinkWheatWidget();
    // Frees the cell (moved to the end of the list) and lays the rest out.
    void removeVideoWidget(const QString &unifiedId);
    // Frees every cell in place, without a new layout.
    void removeAllVideoWidget();
    HWND getCurrentWId(const QString &unifiedId) const;
    // The user information for a cell: its name, then the head photo asked
    // for. The reply stays the caller's.
    void setUserInfo(QString &unifiedId, QByteArray *reply);
    // The downloaded head photo of a cell, kept in "tmp" of the application
    // folder under a name made from the unified id. The data stay the caller's.
    void setPhoto(QString &unifiedId, QByteArray *data);

    // ---- The classroom window's link-mic side: the four cells along the top ----
    void loadClassChat(const QString &url) override;
    quintptr addOwnCell(const QString &key) override;
    void addOtherCell(const QString &uid, const QString &name, const QString &avatar) override;
    void removeCell(const QString &uid) override;
    void removeAllCells() override;
    QWidget *linkCell(const QString &uid, bool gameCellWhileGaming) const override;
    // No panel: always 0.
    quintptr panelCellWindow(const QString &uid) const override;
    quintptr openOwnLink(SpeakMode mode, const QString &key) override;
    void moveToTeacher(TeacherType type) override { switchChannel(type); }

public slots:
    void onClose();

protected:
    // The link-mic pop-ups stand as in the strip layout and leave the raised
    // hand alone; hideDialogs hides only the question cards, the results stay.
    ClassroomPopups::Options popupOptions() const override;
    QPoint fullScreenCorner() const override;
    QString classroomTestViewName() const override;
    void hideEvent(QHideEvent *event) override;
    void closeClassroom() override { onClose(); }

private:
    void buildTitleBarRow();
    void applyLayout(const ThreeSplitLayout &layout);
    static bool isOccupied(const QWidget *cell);
    void releaseCell(VideoLinkWheatWidget *cell);

    Ui::ThreeSplitScreenWidgetPlus *ui = nullptr;
};
