#pragma once

#include "atrion_export.h"

#include "wholebodyliveclassroom.h"

#include <QByteArray>
#include <QString>

class WholeBodyVideoToolbarWidget;

namespace atrion {

// The frame's whole-body live classroom (LiveMode 6): the kit's whole-body
// live window made for the frame (ClassProgram::frame) with what is the
// frame's own: its bars, monitor, cells and pop-ups (no coin award), the
// barrage in a band below the title bar, no hover band (a full-screen request
// leaves an exit button, Esc too), no class-over picture, a chat ban that only
// disables the input, and a column of four link-mic cells with name labels and
// head photos stacked at the screen's centre below the teacher's picture. Both
// ways out post the leave request themselves (the controller's hide posts
// none), send the frame's withdrawal or hang-up and leave the room last, the
// link-mic flags cleared and the barrage stopped. The controller makes it once
// over the host's main window and shows it for each class. GUI thread only.
class ATRION_EXPORT WholeBodyScreenWidget : public WholeBodyLiveClassroom
{
    Q_OBJECT
public:
    WholeBodyScreenWidget(QWidget *parent, const QString &chatUrl);
    ~WholeBodyScreenWidget() override;

    // Does nothing: the window hides itself on its ways out.
    void hideWholeBodyScreenWidget();
    WholeBodyVideoToolbarWidget *toolbar() const;

    // ---- The column of link-mic cells ----
    // A free cell for the user (type: PeopleType), named by the unified id,
    // with its name label; without a name the user's information is asked
    // for, with one the head photo. No cell for an id that has one, and none
    // for a fifth user (the cells are stacked again).
    void addVideoWidget(int type, int userNumber, const QString &unifiedId, const QString &name,
                        const QString &photoUrl);
    // Frees the user's cell (it moves to the end) and stacks again.
    void removeVideoWidget(const QString &unifiedId);
    // Frees every cell in place.
    void removeAllVideoWidget();
    void relayoutVideoLinkWheatWidget();
    // A head photo for the user's cell, kept in "tmp" of the application
    // folder; an id that is no plain file name ("..", or one holding "/" or
    // "\") keeps none and the cell shows the default photo.
    void setPhoto(QString &unifiedId, QByteArray *picture);
    // Where the cell at stack position k stands on a screen of that size, for
    // the teacher's picture of that size (getVideoSize) and cells step pixels
    // apart: centred across, from the middle of the picture's height plus 200
    // down (a dimension left at -1 counts as -1).
    static QPoint columnPlace(int position, const QSize &screen, const QSize &video, int step);

    // ---- Pop-ups by the frame's names ----
    void showRedPacketWidget(int seconds);
    void showRedPacketRainWidget(int seconds);

    // The program's forced leave: the close road without the box.
    void leaveLive() override;

public slots:
    void onUserInfo(QString &unifiedId, QByteArray *reply);
    void onDownloadPhoto(QString &unifiedId, QByteArray *data);
    // The title bar's close: with a raised hand or a link the student
    // confirms first (a refusal changes nothing, the water mark included).
    void onClose();

protected:
    void closeClassroom() override { onClose(); }
    QPoint linkCellPlace(int position, const QSize &cell) const override;

private:
    void leaveClass();
};

} // namespace atrion
