/*
 * The steps shared by the vendors' engines: ending the student's link-mic, collecting the teacher
 * ids for the sender check, and registering the class's credentials for masking. They read the app
 * properties and the managers' records at the moment of the call, so the snapshot and the masking
 * cover only what was stored before it.
 */
#include "classengine.h"

#include "appproperties.h"
#include "interactionmanager.h"
#include "roomsendercheck.h"
#include "rtcinfomanager.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "secretmatcher.h"
#include "signalcommand.h"
#include "studentprofile.h"
#include "tencentiminfo.h"
#include "tencentrtcinfo.h"

#include <QJsonDocument>

QByteArray ClassEngineSupport::compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TencentIMInfo *ClassEngineSupport::tencentImInfo()
{
    RtmInfoManager *identities = RtmManager::getInstance()->getRtmInfoManager();
    return identities ? identities->getTencentIMInfo() : nullptr;
}

void ClassEngine::hangUp(const QByteArray &text)
{
    // The mark is set before the virtual call, so whatever runs inside hangUpWithoutMark can
    // already read that the student hung up himself.
    if (InteractionManager *interaction = m_manager.getInteractionManager())
        interaction->setInitiativeHangup(true);
    hangUpWithoutMark(text);
}

void ClassEngine::windDownLinkMic()
{
    InteractionManager *interaction = m_manager.getInteractionManager();
    if (!interaction)
        return;
    // Through the class's engine, as the student's own withdrawal and hang-up go:
    // the room left is the class's own, except when a switch names the class's
    // line again and the other line is left; the class's teacher is still the
    // one to tell.
    switch (interaction->getVideoInteractiveStatus()) {
    // The status goes back to none before the command goes out. A further call, even one made
    // while the command is being sent, then finds nothing left to end and does not send it twice.
    case VideoInteractiveHandUp:
        interaction->setVideoInteractiveStatus(VideoInteractiveNone);
        m_manager.cancleHandsUp(SignalCommand::cancelHandUp(StudentProfile::current()));
        break;
    case VideoInteractiveOnMic:
        interaction->setVideoInteractiveStatus(VideoInteractiveNone);
        m_manager.hangUp();
        break;
    default:
        break;
    }
}

void ClassEngine::takeSenderSnapshot()
{
    KnownSenders senders;
    // An id of 0 counts as not set. Without the test the text "0" would be listed as a known
    // sender.
    for (const int id : {AppProperties::teacherRtmUserId.get(), AppProperties::assistantRtmUserId.get()}) {
        if (id != 0)
            senders.rtm << QString::number(id);
    }
    // Stream messages travel on the engine's stream: their senders are engine ids.
    const RtcInfoManager *rooms = m_manager.getRtcInfoManager();
    // When there is no room record the stream senders stay empty, but the signalling ids are still
    // handed over.
    if (const TencentRtcInfo *room = rooms ? rooms->getTencentRtcInfo() : nullptr)
        senders.stream = room->getTeacherUserid();
    RoomSenderCheck::instance().setKnownSenders(senders);
}

void ClassEngine::protectRoomSecrets()
{
    for (const auto *token : {&AppProperties::rtcToken, &AppProperties::rtcTokenSec, &AppProperties::rtmToken,
                              &AppProperties::rtmTokenSec})
        SecretMatcher::registerSecret(token->get());
    const RtcInfoManager *rooms = m_manager.getRtcInfoManager();
    if (const TencentRtcInfo *room = rooms ? rooms->getTencentRtcInfo() : nullptr) {
        SecretMatcher::registerSecret(room->getSignature());
        // An unset app id is skipped, since registering it would make the text "0" a secret.
        if (room->getAppId() != 0)
            SecretMatcher::registerSecret(QString::number(room->getAppId()));
    }
    if (const TencentIMInfo *im = ClassEngineSupport::tencentImInfo()) {
        SecretMatcher::registerSecret(im->getSignature());
        if (im->getAppId() != 0)
            SecretMatcher::registerSecret(QString::number(im->getAppId()));
    }
}

SpeakMode ClassEngine::speakMode() const
{
    const InteractionManager *interaction = m_manager.getInteractionManager();
    // Without an interaction manager the mode falls back to single.
    return interaction ? interaction->getSpeakType() : SpeakModeSingle;
}
