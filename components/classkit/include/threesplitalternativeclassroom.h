#pragma once

#include "classkit_export.h"
#include "classprogram.h"
#include "threesplitclassroom.h"
#include "threesplitlayout.h"

#include <QPoint>
#include <QString>

#include <functional>

namespace Ui {
class ThreeSplitScreenWidgetPlus;
}

// The alternative three-split classroom as the client and the frame offer it
// to a host (nothing in either program makes one): the three-split window's
// regions, bars, pop-ups, cards, messages, full screen and leave road, with
// the link-mic users in four cells in one row over the courseware area
// instead of a panel, no question order and no game view. Its form, its
// construction (the courseware view made at once for layout 5, by
// "pushStreamStatus"), showing for a class (an existing courseware view keeps
// its page), the channel switch in any layout, the row's places, the
// pop-ups placed as in the strip layout whatever the class's, the exit frame
// at the screen's corner and both ways out are here; what each program's
// window brings is its parts and its cells. GUI thread only.
class CLASSKIT_EXPORT ThreeSplitAlternativeClassroom : public ThreeSplitClassroom
{
    Q_OBJECT
public:
    // What a window brings of its own, each made with the window as parent
    // when its turn comes: its bars, system monitor and cells (the kit's
    // namesakes when empty) and its pop-ups, whose link-mic pop-ups stand as
    // in the strip layout whatever the options say.
    struct Parts
    {
        std::function<ThreeSplitScreenTitleWidget *(QWidget *window)> makeTitleBar;
        std::function<ThreeSplitScreenToolBarWidget *(QWidget *window)> makeToolBar;
        std::function<SystemMonitoringWidget *(QWidget *window)> makeSystemMonitor;
        std::function<VideoLinkWheatWidget *(QWidget *window)> makeLinkCell;
        PopupParts popups;
    };

    ~ThreeSplitAlternativeClassroom() override;

    // The regions for a screen: those of the three-split window, except that
    // on a narrow screen the chat ends at the courseware's bottom edge; a
    // cell is a quarter of the courseware's width, 4:3.
    static ThreeSplitLayout layoutFor(const QSize &screen);
    // Where the cell at row position k stands in its window: the row of four
    // centred over the courseware area (x from its left edge), at the height
    // the overlay and the courseware leave ("linkVideoAvailableWidth",
    // "widgetPptVideoWidth" and "widgetPptVideoHeight").
    QPoint rowCellPlace(int position) const;

    // Shows the window for a class; the first argument is not used, the
    // courseware addresses only when layout 5 makes its view now.
    void showThreeSplitWidget(const QString &chatUrl, int liveMode, QString lecturerPptUrl,
                              const QString &counselorPptUrl);
    // Loads the lecturer's or the assistant's partner page ("&os=pc") into the
    // courseware view, whatever the layout; nothing when the class is in that
    // room already. Always 0.
    int switchChannel(TeacherType type);
    // Before a line switch: the cells freed, the system monitor, the overlay
    // and its pop-ups hidden.
    void reInitUI();
    // The bars take input again.
    void setEventMap();
    // Frees every cell.
    virtual void removeAllVideoWidget() = 0;
    // The program's forced leave: the cells freed, the class closed, the room left.
    void leaveLive() override;

    // ---- The classroom window's link-mic side both windows keep alike ----
    void loadClassChat(const QString &url) override;
    // No panel: always 0.
    quintptr panelCellWindow(const QString &uid) const override;
    quintptr openOwnLink(SpeakMode mode, const QString &key) override;
    void moveToTeacher(TeacherType type) override { switchChannel(type); }

public slots:
    // The title bar's close: with a raised hand or a link the student confirms
    // first; then the class closes with every cell freed, the room is left and
    // the classroom test ends.
    void onClose();

protected:
    // The courseware addresses serve layout 5, whose view is made at once.
    ThreeSplitAlternativeClassroom(QWidget *parent, const QString &chatUrl, int liveMode,
                                   const QString &lecturerPptUrl, const QString &counselorPptUrl,
                                   const ClassProgram &program, const Parts &parts);

    // The link-mic state a close asks the student about; the class's status here.
    virtual VideoInteractiveStatus closingStatus() const;
    QPoint fullScreenCorner() const override;
    QString classroomTestViewName() const override;
    void hideEvent(QHideEvent *event) override;
    void closeClassroom() override { onClose(); }

    Ui::ThreeSplitScreenWidgetPlus *ui = nullptr;

private:
    void buildTitleBarRow();
    void createCoursewareFor(const QString &lecturerPptUrl, const QString &counselorPptUrl);
};
