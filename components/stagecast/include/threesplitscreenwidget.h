#pragma once

#include "stagecast_export.h"
#include "threesplitliveclassroom.h"
#include "peopletype.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class InteractiveGameVideoDlg;
class InteractiveGameWidget;

// The classroom window of the three-split live layouts (LiveMode 4 and 5): it
// covers the screen of the main window with the courseware area on the left,
// the teacher's camera at the top right and the chat page below it, and keeps
// the title bar, the hover toolbar, the system monitor and the in-class
// pop-ups over them. The driver creates it once and shows and hides it for
// each class. GUI thread only; the question cards run nested event loops, so
// any operation may run while a card waits. What it shares with the frame's
// window of that name is the kit's (ThreeSplitLiveClassroom); the interactive
// games, their cells and the hover band are its own.
class STAGECAST_EXPORT ThreeSplitScreenWidget : public ThreeSplitLiveClassroom
{
    Q_OBJECT
public:
    // The place of a game video cell.
    enum VideoPosition { Position0, Position1, Position2, Position3, Position4, Position5, Position6, Position7, Position8 };

    // Only parent, chatUrl and liveMode are used: the courseware addresses come
    // again with each showThreeSplitWidget.
    explicit ThreeSplitScreenWidget(QWidget *parent = nullptr, const QString &chatUrl = QString(),
                                    LiveMode liveMode = LiveModeThreeSplitStrip,
                                    const QString &lecturerPptUrl = QString(),
                                    const QString &counselorPptUrl = QString(),
                                    const QString &pushStreamStatus = QString());
    ~ThreeSplitScreenWidget() override;

    void showThreeSplitWidget(const QString &chatUrl, LiveMode liveMode, QString lecturerPptUrl,
                              const QString &counselorPptUrl);
    void hideThreeSplitWidget();
    // Clears the link-mic list and hides the system monitor and the link-mic
    // overlay, ready for another vendor line or class.
    void reInitUI();
    // The hover rule: the bars show while pos lies in the top or bottom 200
    // pixels and hide in the band between, unless the volume pop-up is open.
    void showToolbar(QPoint &pos);
    QRect toolbarHoverBand() const { return m_hoverBand; }
    // After the main window's state changed: the bars take input again.
    void setEventMap();

    void setTeacherVideoCoverImage(const QString &imagePath);

    // Leaves the class: closes the classroom through the driver, ends the
    // student's link and shows the main window again.
    void leaveLive() override;

    void hideQuestionCardsWidget();
    void hideResultWidget() { ThreeSplitClassroom::hideResultWidget(); }
    void showInteractiveGame(const QString &game);
    void hideInteractiveGame();
    void endInteractiveGame();
    bool isInteractiveGameShown() const { return m_interactiveGameShown; }
    QString interactiveGame() const { return m_interactiveGame; }
    InteractiveGameWidget *interactiveGameView() const { return m_interactiveGameView; }

    // ---- Game video cells and leaving (threesplitscreenwidget_linkmic.cpp) ----
    // The student's own game cell (as broadcaster) and other users' cells.
    void openPushStreamWnd(int position);
    void closePushStreamWnd();
    void openPullStreamWnd(int position, const QString &userId);
    void closeAllVideoWnd();
    // At most one cell per place on the grid: the game's messages name the
    // users, and a cell more than that is refused.
    static constexpr int kMaxGameCells = Position8 + 1;
    // A second add for the same uid only shows and moves its cell.
    void addInteractiveGameVideoWidget(PeopleType type, const QString &uid, const QString &name,
                                       const QString &portrait, VideoPosition position);
    void removeInteractiveGameVideoWidget(const QString &uid);
    void removeAllInteractiveGameVideoWidget();
    void moveGameVideoWnd(QWidget *cell, int position);
    // The native window the engine renders uid's game video into; null without a cell.
    QWidget *getCurrentInteractiveGameVideoWidget(const QString &uid) const;
    // A cell's place on the 3 x 3 grid over the courseware area; (0, 0) for
    // positions outside 0 to 8.
    static QPoint gameCellPosition(const QSize &cell, int position);
    QList<InteractiveGameVideoDlg *> gameCells() const { return m_gameCells; }
    // Game cells by the position last given: the user id shown in each.
    QMap<int, QString> gameVideoWindows() const;
    bool isPublishing() const { return m_publishing; }

    // The chat page gets an event named by the type, with "code" 200 and
    // "body" {"type": type, "data": text}.
    void sendMsgToChat(const QString &type, const QString &text);
    // "STUDENT_COCOS_MESSAGE" and "STUDENT_COCOS_NATIVE_MESSAGE" reach the
    // game page as "COCOS_MESSAGE" / "COCOS_NATIVE_MESSAGE" in the same form;
    // other kinds, and any kind without a game page, send nothing.
    void sendMsgToGame(const QString &kind, const QString &text);
    // The game page: the game view's unless another is set.
    void setGameCefView(QCefView *view) { m_gameCefView = view; }
    QCefView *getGameCefView() const { return m_gameCefView; }

    // ---- The classroom window's games (the link-mic side is the kit's) ----
    void removeGameCell(const QString &uid) override;
    void endGames() override;

signals:
    void sigEventMapped();
    void sigReInitUI();
    // Each event as it leaves for the game page.
    void sigGameEvent(const QString &name, const QCefEvent &event);

public slots:
    void onClose();
    void onHangUp();
    // Answers for the game cells; the link-mic panel gets the same ones.
    void onUserInfo(const QString &uid, const QByteArray &reply);
    void onDownloadPhoto(const QString &uid, const QByteArray *photo);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeClassroom() override { onClose(); }
    bool isGaming() const override;
    QWidget *gameCellOf(const QString &uid) const override;

private:
    void setClientRoleForGame(bool audience, bool enableVideo);
    void createInteractiveGameView();

    QRect m_hoverBand;

    bool m_interactiveGameShown = false;
    QString m_interactiveGame;
    QList<InteractiveGameVideoDlg *> m_gameCells;
    InteractiveGameWidget *m_interactiveGameView = nullptr;
    bool m_publishing = false;
    QPointer<QCefView> m_gameCefView;
};
