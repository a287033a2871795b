#pragma once

#include "stagecast_export.h"
#include "rtcmanager.h"
#include "threesplitalternativeclassroom.h"

#include <QByteArray>
#include <QString>

// The client's alternative three-split classroom on the kit's, offered to
// hosts (nothing in the client creates it): its four cells taken by the
// client's rule (the user's information asked for each), the results staying
// when the cards hide and the raised hand left alone when its pop-up hides.
// GUI thread only.
class STAGECAST_EXPORT ThreeSplitScreenWidgetPlus : public ThreeSplitAlternativeClassroom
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
    void removeAllVideoWidget() override;
    HWND getCurrentWId(const QString &unifiedId) const;
    // The user information for a cell: its name, then the head photo asked
    // for. The reply stays the caller's.
    void setUserInfo(QString &unifiedId, QByteArray *reply);
    // The downloaded head photo of a cell, kept in "tmp" of the application
    // folder under a name made from the unified id. The data stay the caller's.
    void setPhoto(QString &unifiedId, QByteArray *data);

    // ---- The classroom window's link-mic side: the four cells in a row ----
    quintptr addOwnCell(const QString &key) override;
    void addOtherCell(const QString &uid, const QString &name, const QString &avatar) override;
    void removeCell(const QString &uid) override;
    void removeAllCells() override;
    QWidget *linkCell(const QString &uid, bool gameCellWhileGaming) const override;

private:
    static bool isOccupied(const QWidget *cell);
    void releaseCell(VideoLinkWheatWidget *cell);
};
