/*
 * Builds the link-mic maps for the signalling handlers: a function names the event type and hands
 * the outlet a fill that decodes the vendor's texts into the map. The fill runs inside send(), and
 * only when a receiver listens, so the arguments captured by reference are still alive and an
 * unheard event costs no decoding. The outlet adds "type" after the fill, so a field of that name
 * would be overwritten.
 */
#include "linkmicevents.h"

#include "eventtext.h"

namespace {

// In key order, each after the last: the map takes them without searching its tree.
void insertInvitation(QVariantMap &vm, const char *sender, int videoType, const char *interactionId,
                      const char *wholeBodySize)
{
    // The hint is right only if the map starts empty and the keys ascend: "videoProportion" goes
    // before "videoType" because P sorts before T. A new key belongs at its sorted place; a wrong
    // hint costs a search but still inserts correctly.
    vm.insert(vm.cend(), QStringLiteral("interactionId"), eventText(interactionId));
    vm.insert(vm.cend(), QStringLiteral("rtmUserid"), eventText(sender));
    vm.insert(vm.cend(), QStringLiteral("videoProportion"), eventText(wholeBodySize));
    vm.insert(vm.cend(), QStringLiteral("videoType"), videoType);
}

} // namespace

namespace LinkMicEvents {

void singleInvitation(EventOutlet &outlet, const char *sender, int videoType, const char *interactionId,
                      const char *wholeBodySize)
{
    outlet.send(QStringLiteral("singleLinkMicrophoneInvitation"),
                [&](QVariantMap &vm) { insertInvitation(vm, sender, videoType, interactionId, wholeBodySize); });
}

void multipleInvitation(EventOutlet &outlet, const char *sender, int videoType, const char *interactionId,
                        const char *wholeBodySize, int timeout)
{
    outlet.send(QStringLiteral("multipleLinkMicrophoneInvitation"), [&](QVariantMap &vm) {
        insertInvitation(vm, sender, videoType, interactionId, wholeBodySize);
        // A plain insert, since "timeout" sorts between "rtmUserid" and "videoProportion" and
        // would not fit at the end.
        vm.insert(QStringLiteral("timeout"), timeout);
    });
}

// The student's id goes out under "uid", not under the parameter's name.
void hangUp(EventOutlet &outlet, const char *tmId, const char *interactionId)
{
    outlet.send(QStringLiteral("multipleLinkHangUp"), [&](QVariantMap &vm) {
        vm.insert(QStringLiteral("uid"), eventText(tmId));
        vm.insert(QStringLiteral("interactionId"), eventText(interactionId));
    });
}

void muteVideo(EventOutlet &outlet, bool mute)
{
    outlet.send(QStringLiteral("muteInteractiveVideo"),
                [mute](QVariantMap &vm) { vm.insert(QStringLiteral("muteVideo"), mute); });
}

void agreeOther(EventOutlet &outlet, int videoType, const char *uid, const char *unifiedId, const char *avatar,
                const char *name)
{
    outlet.send(QStringLiteral("multipleLinkTeacherAgreeOther"), [&](QVariantMap &vm) {
        vm.insert(QStringLiteral("videoType"), videoType);
        vm.insert(QStringLiteral("uid"), eventText(uid));
        vm.insert(QStringLiteral("unifiedId"), eventText(unifiedId));
        vm.insert(QStringLiteral("avatar"), eventText(avatar));
        vm.insert(QStringLiteral("studentName"), eventText(name));
    });
}

} // namespace LinkMicEvents
