/*
 * Checks a chat-room command against the current user's id and hands any resulting change to the
 * whole-body live window: a ban sets its forbidden status to true, any other change to false, and
 * without that window nothing happens.
 */
#include "chatbancommand.h"

#include "appdatamanager.h"
#include "classchatban.h"
#include "corelogging.h"
#include "interactionlivemanager.h"
#include "wholebodyscreenwidget.h"

void ChatBanCommand::apply(const QString &command)
{
    qCDebug(lcCore).noquote() << "接收到融云指令=>" << command;
    const QString student = QString::number(AppDataManager::getInstance()->getUserInfo().tmId);
    const ClassChatBan::Change change = ClassChatBan::read(command, student);
    if (change == ClassChatBan::Change::Nothing)
        return;
    // During a three-split class there is no native chat input to ban.
    if (WholeBodyScreenWidget *window = InteractionLiveManager::getInstance()->getWholeBodyScreenWidget())
        window->setDanmuForbiddenStatus(change == ClassChatBan::Change::Ban);
}
