#pragma once

#include "classkit_export.h"
#include "classprogram.h"
#include "threesplitclassroom.h"
#include "threesplitlayout.h"
#include "ui_threesplitscreenwidget.h"

#include <QString>

#include <functional>

class InteractionWidget;
class QSpacerItem;
class QuestionOrderBtn;
class VideoInteractionLayout;

// What the two live three-split windows (the client's and the frame's, LiveMode
// 4 and 5) share over the three-split base: their form, its construction and
// layout, the title bar's row (screenshot, control lock and question order),
// showing the window for a class with the partner courseware of layout 5, the
// channel switch, the question order, and the link-mic side the class's
// controllers address: the link-mic panel in layout 4, the video layout's
// tiles in layout 5. Each window adds what is its own (games, or the column of
// link cells) through the hooks below. GUI thread only.
class CLASSKIT_EXPORT ThreeSplitLiveClassroom : public ThreeSplitClassroom
{
    Q_OBJECT
public:
    // What a window brings of its own to the construction, each made with the
    // window as parent when its turn comes: its bars and its system monitor
    // (the kit's when empty), the cells (the client's cell when empty), and
    // how switching rooms treats the partner courseware.
    struct Parts
    {
        std::function<ThreeSplitScreenTitleWidget *(QWidget *window)> makeTitleBar;
        std::function<ThreeSplitScreenToolBarWidget *(QWidget *window)> makeToolBar;
        std::function<SystemMonitoringWidget *(QWidget *window)> makeSystemMonitor;
        std::function<VideoLinkWheatWidget *(QWidget *window)> makeLinkCell;
        // The partner courseware address of a room; ClassManager's when empty.
        std::function<QString(TeacherType type)> coursewareUrl;
        // A switch to a room that shows partner courseware makes the view when
        // there is none yet (else only a view made on showing loads it).
        bool switchMakesCoursewareView = true;
        // Where the chat ends on a narrow screen.
        ThreeSplitLayout::NarrowChat narrowChat = ThreeSplitLayout::NarrowChat::ToScreenBottom;
        // The kept pop-ups and how the pop-ups behave (the kit's where empty).
        PopupParts popups;
    };

    ~ThreeSplitLiveClassroom() override;

    // Moves the partner courseware to the lecturer's or the assistant's page
    // (layout 5) and lifts the chat ban; nothing when the class is in that room
    // already. Always 0. The teacher type itself is the caller's to set.
    virtual int switchChannel(TeacherType type);

    VideoInteractionLayout *getVideoInteractionLayout() const { return m_videoInteractionLayout; }
    void setVideoInteractionLayout(VideoInteractionLayout *layout) { m_videoInteractionLayout = layout; }
    // The link-mic panel of layout 4 (the video layout serves layout 5).
    InteractionWidget *getInteractionWidget() const { return m_interactionWidget; }
    void setInteractionWidget(InteractionWidget *panel) { m_interactionWidget = panel; }

    QSpacerItem *screenShotSpacer() const { return m_screenShotSpacer; }
    QuestionOrderBtn *questionOrderButton() const { return m_questionOrderBtn; }
    // Builds the question-order page's query and opens the page.
    void showQuestionOrder();
    // "channelNum", "lessonId", "liveRoomId", "uid" and "windowsVersion", each
    // value percent-encoded, as the program reads the class and the student.
    static QString questionOrderQuery(const ClassProgram &program = ClassProgram::client());
    // The user-information query a layout-5 tile fetches its name and photo with.
    static QString userInfoQuery(const QString &uid);

    // The player skin's camera cover, "widgetTeacherVideo_2".
    QWidget *teacherVideoCover() const { return m_teacherCover; }

    // ---- The classroom window's link-mic side: layout 4 (the class's
    // LiveMode) keeps the link-mic cells in the panel, layout 5 in the video
    // layout's tiles ----
    void loadClassChat(const QString &url) override;
    quintptr addOwnCell(const QString &key) override;
    void addOtherCell(const QString &uid, const QString &name, const QString &avatar) override;
    void addRoomUserCell(const QString &uid) override;
    void removeCell(const QString &uid) override;
    void removeAllCells() override;
    QWidget *linkCell(const QString &uid, bool gameCellWhileGaming) const override;
    QWidget *remoteVideoCell(const QString &uid) const override;
    quintptr panelCellWindow(const QString &uid) const override;
    bool gameHoldsLinkCells() const override;
    QString ownLinkKey(const QString &studentKey, const QString &streamKey) const override;
    quintptr openOwnLink(SpeakMode mode, const QString &key) override;
    void moveToTeacher(TeacherType type) override;
    bool counselorEndsClass() const override;

protected:
    // Builds the window over the main window's screen, hidden: the form, the
    // chat page, the bars with the title bar's row, the system monitor, the
    // three regions, the video layout, the pop-ups, the four link cells, the
    // link-mic panel and the keys. The last three arguments of the windows'
    // constructors are not used: the courseware addresses come with each showing.
    ThreeSplitLiveClassroom(QWidget *parent, const QString &chatUrl, LiveMode liveMode, const ClassProgram &program,
                            const Parts &parts);

    // Shows the window over the screen for a class: the network toast armed
    // again, the video areas painting, the bars along the edges, the control
    // lock asked again; in layout 5 the partner courseware of the room the
    // class starts in ("pushStreamStatus") and no screenshot button, in the
    // others the screenshot button and no courseware view.
    void showForClass(const QString &chatUrl, LiveMode liveMode, const QString &lecturerUrl,
                      const QString &counselorUrl);
    void setScreenShotVisible(bool visible);

    // The class's layout as the class state holds it.
    static bool isTileLayout();
    static bool isPanelLayout();

    // ---- Hooks for what only one window has ----
    // A running game holds the link cells over the courseware (none by default).
    virtual bool isGaming() const { return false; }
    // uid's game cell while a game runs; none by default.
    virtual QWidget *gameCellOf(const QString &uid) const
    {
        Q_UNUSED(uid)
        return nullptr;
    }

    Ui::ThreeSplitScreenWidget *ui = nullptr;
    InteractionWidget *m_interactionWidget = nullptr;
    VideoInteractionLayout *m_videoInteractionLayout = nullptr;
    QuestionOrderBtn *m_questionOrderBtn = nullptr;
    QSpacerItem *m_screenShotSpacer = nullptr;
    LiveMode m_liveMode = LiveModeNone;

private:
    void buildTitleBarRow();
    void applyLayout();
    void createLinkMicPanel();
    QString coursewareUrlOf(TeacherType type) const;

    std::function<QString(TeacherType type)> m_coursewareUrl;
    bool m_switchMakesCoursewareView = true;
    ThreeSplitLayout::NarrowChat m_narrowChat = ThreeSplitLayout::NarrowChat::ToScreenBottom;
};
