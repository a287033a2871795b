/*
 * Gives the answers in which the two programs, client and frame, differ: the ids in use, the
 * student's profile, the link-mic commands and the events that raise the window. Two shared
 * constant objects each carry a fixed kind, and the methods branch on it. Ids are read from their
 * managers or properties at each call and not cached, so callers see a changed lesson or user at
 * once.
 */
#include "classprogram.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classinfo.h"
#include "configuremanager.h"
#include "signalcommand.h"

#include <algorithm>
#include <iterator>

namespace {

// The link-mic events that ask for the student's attention, the client's first.
const char *const kClientRaisingTypes[] = {
    "singleLinkMicrophoneInvitation", "singleLinkConnectOneselfSucceed", "singleTeacherConnectOther",
    "multipleLinkMicrophoneInvitation", "multipleLinkHandsUpSucceed", "multipleLinkTeacherAgreeOnself",
    "multipleLinkTeacherAgreeOther", "multipleLinkHangUp", "multipleLinkTeacherHangupOneself", "hangUpAll",
};
// The frame raises for the invitations and the teacher's choices, not for the endings.
const char *const kFrameRaisingTypes[] = {
    "singleLinkMicrophoneInvitation", "singleLinkConnectOneselfSucceed", "singleTeacherConnectOther",
    "multipleLinkMicrophoneInvitation", "multipleLinkHandsUpSucceed", "multipleLinkTeacherAgreeOnself",
    "multipleLinkTeacherAgreeOther",
};

// Taking the array by reference keeps its size, so a list can grow without a separate count. Names
// must match exactly, including case.
template <std::size_t N>
bool listed(const char *const (&types)[N], const QString &type)
{
    return std::any_of(std::begin(types), std::end(types), [&](const char *name) { return type == QLatin1String(name); });
}

} // namespace

// Built on the first call and kept until the process exits, so holding the reference is fine.
const ClassProgram &ClassProgram::client()
{
    static const ClassProgram program(Kind::Client);
    return program;
}

const ClassProgram &ClassProgram::frame()
{
    static const ClassProgram program(Kind::Frame);
    return program;
}

QString ClassProgram::studentKey() const
{
    if (m_kind == Kind::Frame)
        return AppProperties::tmid.get();
    return QString::number(AppDataManager::getInstance()->getUserInfo().tmId);
}

// For the client this equals studentKey. For the frame the two have different sources: the key is
// the tmid property, this id comes from the configuration.
QString ClassProgram::signedInUserId() const
{
    if (m_kind == Kind::Frame)
        return QString::number(ConfigureManager::Instance().getTmId());
    return QString::number(AppDataManager::getInstance()->getUserInfo().tmId);
}

QString ClassProgram::lessonId() const
{
    if (m_kind == Kind::Frame)
        return AppProperties::lessonId.get();
    return QString::number(AppDataManager::getInstance()->getClassInfo().lessonId);
}

QString ClassProgram::productId() const
{
    if (m_kind == Kind::Frame)
        return AppProperties::productId.get();
    return QString::number(AppDataManager::getInstance()->getClassInfo().productId);
}

QString ClassProgram::subjectId() const
{
    if (m_kind == Kind::Frame)
        return AppProperties::subjectId.get();
    return QString::number(AppDataManager::getInstance()->getClassInfo().subjectId);
}

StudentProfile ClassProgram::profile() const
{
    return m_kind == Kind::Frame ? StudentProfile::frame() : StudentProfile::current();
}

SignalCommand::Form ClassProgram::commandForm() const
{
    return m_kind == Kind::Frame ? SignalCommand::Form::WithoutImIds : SignalCommand::Form::Current;
}

QString ClassProgram::hangUpCommand() const
{
    // Built from the frame's profile at the time of the call. The client's empty string is what
    // beginClass and endClass hand to RtcManager::hangUp.
    if (m_kind == Kind::Frame)
        return SignalCommand::hangUp(StudentProfile::frame());
    return QString();
}

QString ClassProgram::acceptanceCommand() const
{
    // The profile and the form both follow the kind, so the frame's acceptance is built from its
    // own profile and without the IM ids.
    return SignalCommand::acceptInvitation(profile(), commandForm());
}

bool ClassProgram::raisesFor(const QString &eventType) const
{
    // hangUpAll, for example, raises the client but not the frame. An event in neither list raises
    // nothing.
    return m_kind == Kind::Frame ? listed(kFrameRaisingTypes, eventType) : listed(kClientRaisingTypes, eventType);
}
