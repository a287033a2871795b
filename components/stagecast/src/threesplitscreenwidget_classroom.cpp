// The three-split window's own pop-ups and messages: the game view and the
// chat and game pages' messages.
#include "threesplitscreenwidget.h"

#include "interactivegamewidget.h"
#include "managerwindow.h"
#include "pageview.h"
#include "praisedialog.h"
#include "stagecastlogging.h"

#include <QJsonObject>

// The praise dialog is hidden by hand in addition to what hideDialogs() covers.
void ThreeSplitScreenWidget::hideQuestionCardsWidget()
{
    hideDialogs();
    if (m_praiseDialog->isVisible())
        m_praiseDialog->hide();
}

// ---- game ----

void ThreeSplitScreenWidget::createInteractiveGameView()
{
    // Lets both the fresh start and the resume call this without asking first: the view is built
    // and registered with the window manager only once.
    if (m_interactiveGameView)
        return;
    m_interactiveGameView = new InteractiveGameWidget(ui->widgetPptVideo, ui->widgetPptVideo->rect());
    ManagerWindow::Instance().pushCefViewPtr(m_interactiveGameView->getCefViewPtr(),
                                             QStringLiteral("ThreeSplitScreenWidgetInteractiveGame"));
    // Game messages go to the game's own page unless a test set another.
    if (!m_gameCefView)
        m_gameCefView = m_interactiveGameView->getCefViewPtr();
}

// Starts a new game from its text, with the last argument false, where the resume in
// showThreeSplitWidget passes an empty text and true. The text is kept in m_interactiveGame.
void ThreeSplitScreenWidget::showInteractiveGame(const QString &game)
{
    createInteractiveGameView();
    m_interactiveGameView->showGame(game, classroomQuery(true), false);
    m_interactiveGame = game;
    m_interactiveGameShown = true;
}

// The flag is cleared even if no view was ever made. The view itself is kept, so the next game
// reuses it.
void ThreeSplitScreenWidget::hideInteractiveGame()
{
    if (m_interactiveGameView)
        m_interactiveGameView->hideGame();
    m_interactiveGameShown = false;
}

// Only tells the chat page with EXIT_ROOM. The game view and its flag are untouched;
// hideInteractiveGame takes care of those.
void ThreeSplitScreenWidget::endInteractiveGame()
{
    deliverToChat(pageEvent(QStringLiteral("EXIT_ROOM"), QJsonObject(), true));
}

// ---- page messages ----

void ThreeSplitScreenWidget::sendMsgToChat(const QString &type, const QString &text)
{
    // The type is sent twice, as the event's name and inside its data next to the text.
    qCDebug(lcStagecast) << "透传消息到聊天：" << text;
    deliverToChat(pageEvent(type, {{QStringLiteral("type"), type}, {QStringLiteral("data"), text}}, false));
}

// Passes on just two kinds, each renamed without its STUDENT_ prefix: STUDENT_COCOS_MESSAGE
// reaches the page as COCOS_MESSAGE. Any other kind is logged and then dropped.
void ThreeSplitScreenWidget::sendMsgToGame(const QString &kind, const QString &text)
{
    qCDebug(lcStagecast) << "透传消息到游戏：" << text;
    QString name;
    if (kind == QLatin1String("STUDENT_COCOS_MESSAGE"))
        name = QStringLiteral("COCOS_MESSAGE");
    else if (kind == QLatin1String("STUDENT_COCOS_NATIVE_MESSAGE"))
        name = QStringLiteral("COCOS_NATIVE_MESSAGE");
    else
        return;
    // Without a game page the message is dropped.
    if (!m_gameCefView)
        return;
    // The data carries the new name as its type, not the kind the caller gave.
    const QCefEvent event = pageEvent(name, {{QStringLiteral("type"), name}, {QStringLiteral("data"), text}}, false);
    m_gameCefView->broadcastEvent(QStringLiteral("receiveMessage"), event);
    // The signal repeats the event just broadcast to the page, so listeners hear only of messages
    // that had a page to go to.
    emit sigGameEvent(QStringLiteral("receiveMessage"), event);
}
