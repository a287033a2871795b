#include "threesplitscreenwidget.h"

#include "appdatamanager.h"
#include "qcefview.h"
#include "stagecastlogging.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString bodyText(const QJsonObject &body)
{
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace

void ThreeSplitScreenWidget::refreshGoldList()
{
    QCefEvent event(QStringLiteral("sendMessage"));
    event.setIntProperty(QStringLiteral("code"), 200);
    event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
    event.setStringProperty(QStringLiteral("body"), bodyText({{QStringLiteral("type"), QStringLiteral("UPDATE_TOTAL_RANK")}}));
    if (m_chatCefView)
        m_chatCefView->broadcastEvent(QStringLiteral("receiveMessage"), event);
    emit sigChatEvent(QStringLiteral("receiveMessage"), event);
}

void ThreeSplitScreenWidget::showClassroomTest(const QString &test)
{
    m_classroomTest = test;
    m_classroomTestShown = true;
}

void ThreeSplitScreenWidget::hideClassroomTest()
{
    m_classroomTestShown = false;
}

void ThreeSplitScreenWidget::showInteractiveGame(const QString &game)
{
    m_interactiveGame = game;
    m_interactiveGameShown = true;
}

void ThreeSplitScreenWidget::hideInteractiveGame()
{
    m_interactiveGameShown = false;
}

void ThreeSplitScreenWidget::openPushStreamWnd(int position)
{
    m_gameVideoWindows.insert(position, QString::number(AppDataManager::getInstance()->getUserInfo().tmId));
    m_publishing = true;
}

void ThreeSplitScreenWidget::closePushStreamWnd()
{
    m_publishing = false;
    m_gameVideoWindows.clear();
}

void ThreeSplitScreenWidget::openPullStreamWnd(int position, const QString &userId)
{
    m_gameVideoWindows.insert(position, userId);
}

void ThreeSplitScreenWidget::closeAllVideoWnd()
{
    m_gameVideoWindows.clear();
    m_publishing = false;
}

void ThreeSplitScreenWidget::sendMsgToChat(const QString &type, const QString &text)
{
    qCDebug(lcStagecast) << "ThreeSplitScreenWidget::sendMsgToChat" << type;
    QCefEvent event(type);
    event.setIntProperty(QStringLiteral("code"), 200);
    event.setStringProperty(QStringLiteral("body"),
                            bodyText({{QStringLiteral("type"), type}, {QStringLiteral("data"), text}}));
    if (m_chatCefView)
        m_chatCefView->broadcastEvent(type, event);
    emit sigChatEvent(type, event);
}

void ThreeSplitScreenWidget::sendMsgToGame(const QString &kind, const QString &text)
{
    QString name;
    if (kind == QLatin1String("STUDENT_COCOS_MESSAGE"))
        name = QStringLiteral("COCOS_MESSAGE");
    else if (kind == QLatin1String("STUDENT_COCOS_NATIVE_MESSAGE"))
        name = QStringLiteral("COCOS_NATIVE_MESSAGE");
    else
        return;
    QCefEvent event(name);
    event.setIntProperty(QStringLiteral("code"), 200);
    event.setStringProperty(QStringLiteral("body"),
                            bodyText({{QStringLiteral("type"), name}, {QStringLiteral("data"), text}}));
    if (m_gameCefView)
        m_gameCefView->broadcastEvent(QStringLiteral("receiveMessage"), event);
    emit sigGameEvent(QStringLiteral("receiveMessage"), event);
}
