#pragma once
// Who may command the student: before a received command that acts on the student
// (an invitation, a link-mic agreement or hang-up, a video or channel switch, a
// question) reaches its callback, the signalling dispatch asks the check its owner
// installed. A refused command is logged with its type and sender and dropped.
// Without a check every command passes. Announcements and unknown texts are never
// asked about.
//
// Asked on the vendor's thread; the owner keeps the check alive while installed.

enum class SignalCarrier {
    RtmChannel = 0,  // a message of the class's signalling channel
    RtmPeer = 1,     // a signalling message to this student alone
    ImGroup = 2,     // an IM message to the class group
    ImOneToOne = 3,  // an IM message to this student alone
};

class SignalSenderCheck
{
public:
    // type: the command's "type"; sender: the carrier's user id of the sender.
    virtual bool allows(const char *type, SignalCarrier carrier, const char *sender) = 0;

protected:
    virtual ~SignalSenderCheck() = default;
};
