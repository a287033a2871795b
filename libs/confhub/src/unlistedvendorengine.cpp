/*
 * Forwards the room volume, the messages to teacher and class, the reading of a question, the
 * camera mute and the teacher's streams to a TencentClassEngine. Arguments and return values pass
 * through unchanged, and no state is kept here besides the reference to that engine.
 */
#include "unlistedvendorengine.h"

#include "tencentclassengine.h"

// The Tencent engine is neither created nor owned here and must outlive this object, since the
// methods below use the reference without a check.
UnlistedVendorEngine::UnlistedVendorEngine(RtcManager &manager, TencentClassEngine &imLine)
    : ClassEngine(manager)
    , m_imLine(imLine)
{
}

void UnlistedVendorEngine::setRoomVolume(int volume)
{
    m_imLine.setRoomVolume(volume);
}

void UnlistedVendorEngine::sendToTeacher(const QByteArray &text, TeacherCommand command)
{
    m_imLine.sendToTeacher(text, command);
}

void UnlistedVendorEngine::announceOnMicrophone(const QByteArray &text)
{
    m_imLine.announceOnMicrophone(text);
}

void UnlistedVendorEngine::announceOffMicrophone()
{
    m_imLine.announceOffMicrophone();
}

void UnlistedVendorEngine::hangUpWithoutMark(const QByteArray &text)
{
    m_imLine.hangUpWithoutMark(text);
}

void UnlistedVendorEngine::rememberInvitingTeacher(const QString &peer)
{
    // The replies go on IM: the teacher they answer is the IM one.
    m_imLine.rememberInvitingTeacher(peer);
}

bool UnlistedVendorEngine::readQuestion(const QByteArray &text, QVariantMap *problem) const
{
    return m_imLine.readQuestion(text, problem);
}

bool UnlistedVendorEngine::muteOwnCamera(bool mute)
{
    return m_imLine.muteOwnCamera(mute);
}

void UnlistedVendorEngine::stopTeacherStreams(const RtcUser &streams)
{
    m_imLine.stopTeacherStreams(streams);
}

void UnlistedVendorEngine::placeTeacherCamera(RtcManager::TeacherCameraPlace place, HWND teacherArea,
                                              HWND coursewareArea, const RtcUser &streams)
{
    m_imLine.placeTeacherCamera(place, teacherArea, coursewareArea, streams);
}
