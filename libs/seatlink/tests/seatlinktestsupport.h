/*
 * Turns callbacks and log lines into plain strings, so that a test can compare whole lists of
 * them. A recording class passes the name and arguments of each operation to CallRecorder::add,
 * which may run on an engine's thread, while the test reads copies taken under the same mutex. The
 * log helpers build on each other: the folder gives the files, the files give the lines, and the
 * cursor remembers how many lines it has already counted. The other helpers search a signal spy
 * and a folder tree, and the empty handlers keep no state at all.
 */
#pragma once
// Helpers of Seatlink's tests: callbacks that record every call with its arguments
// and thread, handlers whose every operation is empty, a reader of the library's
// glog file, and the simulated engines' delivered-callback check.

#include "agorasimulator.h"
#include "imwraptmcallback.h"
#include "rtcsdkcallback.h"
#include "rtmsdkcallback.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <functional>
#include <thread>

// One callback as it happened. The text holds the name and all arguments, so a test compares a
// single string, and the thread is the one the handler ran on, because add reads its id there.
struct RecordedCallback {
    QString call; // "onUserJoined(2002)"
    std::thread::id thread;
    // Filled by the one callback that carries raw bytes; for the others it stays empty.
    QByteArray data; // onRecvBroadcastMsg's bytes
};

// Records every call with its arguments and thread: "onUserJoined(2002)".
class CallRecorder
{
public:
    // Returns a copy made under the lock, so the caller can walk through it while an engine's
    // thread goes on recording.
    QList<RecordedCallback> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    QStringList texts() const
    {
        QStringList list;
        // Works on the copy from calls(), so the mutex is already free again while the list of
        // texts is built.
        for (const auto &c : calls())
            list << c.call;
        return list;
    }
    // Removes what has been recorded so far. A callback still on its way is recorded afterwards,
    // so wait for the expected ones before clearing, or they turn up in the next comparison.
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
    }
    // Runs on the calling thread before the call is recorded.
    std::function<void(const QString &call)> onCall;

protected:
    // A null text would be a fault: it shows as "<null>".
    static QVariant text(const char *value) { return value ? QVariant(QString::fromUtf8(value)) : QVariant(QStringLiteral("<null>")); }

    // The one place where records are made. It builds the text, runs the hook and then appends,
    // all on the thread of the callback. For "onUserOffline" with the arguments 2002 and 0 the
    // text is "onUserOffline(2002, 0)"; an empty argument list gives "onRequestToken()".
    void add(const char *name, const QVariantList &args, const QByteArray &data = QByteArray())
    {
        QStringList parts;
        for (const QVariant &arg : args)
            parts << (arg.type() == QVariant::Bool ? QString(arg.toBool() ? "true" : "false") : arg.toString());
        const QString call = QString::fromLatin1(name) + "(" + parts.join(", ") + ")";
        // Called before the mutex is taken, so the hook may itself use calls(), texts() or
        // clear(); QMutex is not recursive by default and would block there otherwise. The hook
        // does not yet find this call among the records. Assign it before callbacks can arrive,
        // because it is read without the lock.
        if (onCall)
            onCall(call);
        // Locked for the append alone, so the order of the records is the order in which threads
        // reach this point, not the order in which their callbacks began.
        QMutexLocker lock(&m_mutex);
        m_calls.append({call, std::this_thread::get_id(), data});
    }

private:
    // Mutable because calls() is const and still has to lock it.
    mutable QMutex m_mutex;
    QList<RecordedCallback> m_calls;
};

// Records the RTC callbacks. The texts contain the operation's own name as written here, so a
// test's expected string has to use the same spelling and the same order of arguments as the line
// below.
class RecordingRtcCallback : public rtcSdkCallback, public CallRecorder
{
public:
    void onLastmileQuality(int quality) override { add("onLastmileQuality", {quality}); }
    void onWarning(int code, const char *text) override { add("onWarning", {code, QString::fromUtf8(text)}); }
    void onError(int code, const char *text) override { add("onError", {code, QString::fromUtf8(text)}); }
    void onRequestToken() override { add("onRequestToken", {}); }
    // Text arguments go through text(), which copies them into a QString at once; the record stays
    // valid after the pointer's owner has freed the characters.
    void onTokenPrivilegeWillExpire(const char *token) override { add("onTokenPrivilegeWillExpire", {text(token)}); }
    void onJoinChannelSuccess(const char *channel, unsigned uid) override { add("onJoinChannelSuccess", {text(channel), uid}); }
    void onRejoinChannelSuccess(const char *channel, unsigned uid) override { add("onRejoinChannelSuccess", {text(channel), uid}); }
    void onLeaveChannel(unsigned duration) override { add("onLeaveChannel", {duration}); }
    void onFirstLocalAudioFrame(int elapsed) override { add("onFirstLocalAudioFrame", {elapsed}); }
    void onFirstLocalVideoFrame(int width, int height) override { add("onFirstLocalVideoFrame", {width, height}); }
    void onLocalAudioStateChanged(int state, int error) override { add("onLocalAudioStateChanged", {state, error}); }
    void onLocalVideoStateChanged(int state, int error) override { add("onLocalVideoStateChanged", {state, error}); }
    void onAudioDeviceStateChanged(const char *deviceId, int type, int state) override { add("onAudioDeviceStateChanged", {text(deviceId), type, state}); }
    void onVideoDeviceStateChanged(const char *deviceId, int type, int state) override { add("onVideoDeviceStateChanged", {text(deviceId), type, state}); }
    void onNetworkTypeChanged(int type) override { add("onNetworkTypeChanged", {type}); }
    void onConnectionLost() override { add("onConnectionLost", {}); }
    void onRtcConnectionStateChanged(int state, int reason) override { add("onRtcConnectionStateChanged", {state, reason}); }
    void onClientRoleChanged(int oldRole, int newRole) override { add("onClientRoleChanged", {oldRole, newRole}); }
    void onUserJoined(unsigned uid) override { add("onUserJoined", {uid}); }
    void onUserOffline(unsigned uid, int reason) override { add("onUserOffline", {uid, reason}); }
    void onFirstRemoteAudioFrame(unsigned uid, int elapsed) override { add("onFirstRemoteAudioFrame", {uid, elapsed}); }
    void onFirstRemoteVideoFrame(unsigned uid, int width, int height) override { add("onFirstRemoteVideoFrame", {uid, width, height}); }
    void onRemoteAudioStateChanged(unsigned uid, int state, int reason) override { add("onRemoteAudioStateChanged", {uid, state, reason}); }
    void onRemoteVideoStateChanged(unsigned uid, int state, int reason) override { add("onRemoteVideoStateChanged", {uid, state, reason}); }
    void onUserMuteAudio(unsigned uid, bool muted) override { add("onUserMuteAudio", {uid, muted}); }
    void onUserMuteVideo(unsigned uid, bool muted) override { add("onUserMuteVideo", {uid, muted}); }
    void onAudioVolumeIndication(unsigned a, unsigned b, unsigned c, int e) override { add("onAudioVolumeIndication", {a, b, c, e}); }
    void onNetworkQuality(unsigned uid, int tx, int rx) override { add("onNetworkQuality", {uid, tx, rx}); }
    // Floating-point arguments are written by QVariant in their short form: 60, 0.5 and 1.5 give
    // "onRtcStats(60, 0.5, 1.5)".
    void onRtcStats(unsigned duration, double app, double total) override { add("onRtcStats", {duration, app, total}); }
    void onLocalAudioStats() override { add("onLocalAudioStats", {}); }
    void onLocalVideoStats() override { add("onLocalVideoStats", {}); }
    void onRemoteAudioStats() override { add("onRemoteAudioStats", {}); }
    void onRemoteVideoStats() override { add("onRemoteVideoStats", {}); }
    // The text holds the length alone, as in "onRecvBroadcastMsg(13)", and the content goes into
    // the record's data.
    void onRecvBroadcastMsg(unsigned char *data, int length) override
    {
        // This QByteArray constructor copies the given number of bytes, so zero bytes inside a
        // packet are kept and the buffer need not outlive the callback.
        add("onRecvBroadcastMsg", {length}, QByteArray(reinterpret_cast<const char *>(data), length));
    }
};

// The operations the signalling and the IM callbacks share, recorded alike.
template <class Interface>
class LinkMicRecorder : public Interface, public CallRecorder
{
public:
    // The overrides are written once for both interfaces, and override makes the compiler check
    // that the Interface in use declares each of them with this signature. CallRecorder does not
    // depend on the template parameter, so add and text are found here without "this->".
    void onLoginSuccess() override { add("onLoginSuccess", {}); }
    void onLoginFailure(int code) override { add("onLoginFailure", {code}); }
    void onMultipleLinkHandsUpSucceed() override { add("onMultipleLinkHandsUpSucceed", {}); }
    void onMultipleLinkHandsUpFailure() override { add("onMultipleLinkHandsUpFailure", {}); }
    void onMultipleLinkCancleHandsUpSucceed() override { add("onMultipleLinkCancleHandsUpSucceed", {}); }
    void onMultipleLinkCancleHandsUpFailure() override { add("onMultipleLinkCancleHandsUpFailure", {}); }
    // The flag becomes a word in the text: "onSingleConnectOneselfSucceed(true)". The other
    // operations with a bool are recorded in the same form.
    void onSingleConnectOneselfSucceed(bool single) override { add("onSingleConnectOneselfSucceed", {single}); }
    void onSingleConnectOneselfFailed(bool single) override { add("onSingleConnectOneselfFailed", {single}); }
    void onHangUpSuccess() override { add("onHangUpSuccess", {}); }
    void onHangUpFailed() override { add("onHangUpFailed", {}); }
    void onRejectInteractionSuccess() override { add("onRejectInteractionSuccess", {}); }
    void onRejectInteractionFailed() override { add("onRejectInteractionFailed", {}); }
    // The arguments are recorded in the order of the signature, with the number between the texts:
    // "onSingleLinkMicrophoneInvitation(sender, 1, id, size)".
    void onSingleLinkMicrophoneInvitation(const char *sender, int videoType, const char *interactionId, const char *wholeBodySize) override
    {
        add("onSingleLinkMicrophoneInvitation", {text(sender), videoType, text(interactionId), text(wholeBodySize)});
    }
    void onSingleLinkTeacherCancel() override { add("onSingleLinkTeacherCancel", {}); }
    void onMultipleLinkHangUp(const char *tmId, const char *interactionId) override { add("onMultipleLinkHangUp", {text(tmId), text(interactionId)}); }
    void onHangUpAll(const char *userId, const char *interactionId) override { add("onHangUpAll", {text(userId), text(interactionId)}); }
    void onMuteInteractiveVideo(bool mute) override { add("onMuteInteractiveVideo", {mute}); }
    // Differs from the single invitation by its timeout, which is the last part of the recorded
    // text.
    void onMultipleLinkMicrophoneInvitation(const char *sender, int videoType, const char *interactionId, const char *wholeBodySize, int timeout) override
    {
        add("onMultipleLinkMicrophoneInvitation", {text(sender), videoType, text(interactionId), text(wholeBodySize), timeout});
    }
    void onMultipleLinkTeacherAgreeOnself(int videoType, const char *interactionId) override
    {
        add("onMultipleLinkTeacherAgreeOnself", {videoType, text(interactionId)});
    }
    void onMultipleLinkTeacherAgreeOther(int videoType, const char *id, const char *unifiedId, const char *avatar, const char *name) override
    {
        add("onMultipleLinkTeacherAgreeOther", {videoType, text(id), text(unifiedId), text(avatar), text(name)});
    }
    void onMultipleLinkTeacherHangupOneself() override { add("onMultipleLinkTeacherHangupOneself", {}); }
    void onSingleTeacherConnectOther(int videoType, const char *id, const char *unifiedId, const char *avatar, const char *name) override
    {
        add("onSingleTeacherConnectOther", {videoType, text(id), text(unifiedId), text(avatar), text(name)});
    }
};

// Adds the signalling operations that the shared recorder does not cover; both kinds end up in the
// one list of CallRecorder, in the order they came.
class RecordingRtmCallback : public LinkMicRecorder<rtmSdkCallback>
{
public:
    void onLogout(int code) override { add("onLogout", {code}); }
    void onRtmConnectionStateChanged(int state, int reason) override { add("onRtmConnectionStateChanged", {state, reason}); }
    void onJoinSuccess() override { add("onJoinSuccess", {}); }
    void onJoinFailure(int code) override { add("onJoinFailure", {code}); }
    void onLeave(int code) override { add("onLeave", {code}); }
    void onMemberJoined() override { add("onMemberJoined", {}); }
    void onMemberLeft() override { add("onMemberLeft", {}); }
    void onMemberCountUpdated(int count) override { add("onMemberCountUpdated", {count}); }
    // The id is a long long and is kept at its full width by QVariant, so large message ids are
    // recorded without loss.
    void onSendMessageResult(long long id, int state) override { add("onSendMessageResult", {id, state}); }
    // The second parameter is called t because a parameter named text would hide the helper text()
    // used in the body.
    void onMessageReceived(const char *userId, const char *t) override { add("onMessageReceived", {text(userId), text(t)}); }
    void onSendPeerMessageResult(long long id, int state) override { add("onSendPeerMessageResult", {id, state}); }
    void onPeerMessageReceived(const char *peerId, const char *t) override { add("onPeerMessageReceived", {text(peerId), text(t)}); }
    void onGetMembers() override { add("onGetMembers", {}); }
    void onBeginClass(const char *t) override { add("onBeginClass", {text(t)}); }
};

// Adds the IM operations to the shared ones. Its onMessageReceived has one argument where the
// signalling one has two, which is why that operation is not part of the shared template.
class RecordingImCallback : public LinkMicRecorder<imWrapTMCallback>
{
public:
    void onLogoutSuccess() override { add("onLogoutSuccess", {}); }
    void onLogoutFailure(int code) override { add("onLogoutFailure", {code}); }
    void onGroupJoinSuccess() override { add("onGroupJoinSuccess", {}); }
    void onGroupJoinFailure(int code) override { add("onGroupJoinFailure", {code}); }
    void onGroupQuitSuccess() override { add("onGroupQuitSuccess", {}); }
    void onGroupQuitFailure(int code) override { add("onGroupQuitFailure", {code}); }
    void onMessageReceived(const char *t) override { add("onMessageReceived", {text(t)}); }
    void onReserved(uint32_t a, uint32_t b, uint32_t c, uint32_t e) override { add("onReserved", {a, b, c, e}); }
    void onBeginHomeWork(const char *t) override { add("onBeginHomeWork", {text(t)}); }
    void onEndHomeWork(const char *t) override { add("onEndHomeWork", {text(t)}); }
    void onSwitchChannel(const char *t) override { add("onSwitchChannel", {text(t)}); }
};

// Every operation empty, as an owner with no use for them writes it.
class EmptyRtcCallback : public rtcSdkCallback
{
public:
    // No record and no state, so these handlers can be called from whichever thread an engine
    // uses, and one object can serve several owners. A new operation in the interface needs a line
    // here and in the recording class.
    void onLastmileQuality(int) override {}
    void onWarning(int, const char *) override {}
    void onError(int, const char *) override {}
    void onRequestToken() override {}
    void onTokenPrivilegeWillExpire(const char *) override {}
    void onJoinChannelSuccess(const char *, unsigned) override {}
    void onRejoinChannelSuccess(const char *, unsigned) override {}
    void onLeaveChannel(unsigned) override {}
    void onFirstLocalAudioFrame(int) override {}
    void onFirstLocalVideoFrame(int, int) override {}
    void onLocalAudioStateChanged(int, int) override {}
    void onLocalVideoStateChanged(int, int) override {}
    void onAudioDeviceStateChanged(const char *, int, int) override {}
    void onVideoDeviceStateChanged(const char *, int, int) override {}
    void onNetworkTypeChanged(int) override {}
    void onConnectionLost() override {}
    void onRtcConnectionStateChanged(int, int) override {}
    void onClientRoleChanged(int, int) override {}
    void onUserJoined(unsigned) override {}
    void onUserOffline(unsigned, int) override {}
    void onFirstRemoteAudioFrame(unsigned, int) override {}
    void onFirstRemoteVideoFrame(unsigned, int, int) override {}
    void onRemoteAudioStateChanged(unsigned, int, int) override {}
    void onRemoteVideoStateChanged(unsigned, int, int) override {}
    void onUserMuteAudio(unsigned, bool) override {}
    void onUserMuteVideo(unsigned, bool) override {}
    void onAudioVolumeIndication(unsigned, unsigned, unsigned, int) override {}
    void onNetworkQuality(unsigned, int, int) override {}
    void onRtcStats(unsigned, double, double) override {}
    void onLocalAudioStats() override {}
    void onLocalVideoStats() override {}
    void onRemoteAudioStats() override {}
    void onRemoteVideoStats() override {}
    void onRecvBroadcastMsg(unsigned char *, int) override {}
};

// The signalling counterpart. It derives from the interface directly and not from LinkMicRecorder,
// so the shared operations are written out here and nothing is stored during a test.
class EmptyRtmCallback : public rtmSdkCallback
{
public:
    void onLoginSuccess() override {}
    void onLoginFailure(int) override {}
    void onLogout(int) override {}
    void onRtmConnectionStateChanged(int, int) override {}
    void onJoinSuccess() override {}
    void onJoinFailure(int) override {}
    void onLeave(int) override {}
    void onMemberJoined() override {}
    void onMemberLeft() override {}
    void onMemberCountUpdated(int) override {}
    void onSendMessageResult(long long, int) override {}
    void onMessageReceived(const char *, const char *) override {}
    void onSendPeerMessageResult(long long, int) override {}
    void onPeerMessageReceived(const char *, const char *) override {}
    void onGetMembers() override {}
    void onMultipleLinkHandsUpSucceed() override {}
    void onMultipleLinkHandsUpFailure() override {}
    void onMultipleLinkCancleHandsUpSucceed() override {}
    void onMultipleLinkCancleHandsUpFailure() override {}
    void onSingleConnectOneselfSucceed(bool) override {}
    void onSingleConnectOneselfFailed(bool) override {}
    void onHangUpSuccess() override {}
    void onHangUpFailed() override {}
    void onRejectInteractionSuccess() override {}
    void onRejectInteractionFailed() override {}
    void onSingleLinkMicrophoneInvitation(const char *, int, const char *, const char *) override {}
    void onSingleLinkTeacherCancel() override {}
    void onMultipleLinkHangUp(const char *, const char *) override {}
    void onHangUpAll(const char *, const char *) override {}
    void onMuteInteractiveVideo(bool) override {}
    void onMultipleLinkMicrophoneInvitation(const char *, int, const char *, const char *, int) override {}
    void onMultipleLinkTeacherAgreeOnself(int, const char *) override {}
    void onMultipleLinkTeacherAgreeOther(int, const char *, const char *, const char *, const char *) override {}
    void onMultipleLinkTeacherHangupOneself() override {}
    void onSingleTeacherConnectOther(int, const char *, const char *, const char *, const char *) override {}
    void onBeginClass(const char *) override {}
};

// The IM counterpart, written out for the same reason; the shared link operations have the same
// signatures as in the signalling handler.
class EmptyImCallback : public imWrapTMCallback
{
public:
    void onLoginSuccess() override {}
    void onLoginFailure(int) override {}
    void onLogoutSuccess() override {}
    void onLogoutFailure(int) override {}
    void onGroupJoinSuccess() override {}
    void onGroupJoinFailure(int) override {}
    void onGroupQuitSuccess() override {}
    void onGroupQuitFailure(int) override {}
    void onMessageReceived(const char *) override {}
    void onReserved(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void onMultipleLinkHandsUpSucceed() override {}
    void onMultipleLinkHandsUpFailure() override {}
    void onMultipleLinkCancleHandsUpSucceed() override {}
    void onMultipleLinkCancleHandsUpFailure() override {}
    void onSingleConnectOneselfSucceed(bool) override {}
    void onSingleConnectOneselfFailed(bool) override {}
    void onHangUpSuccess() override {}
    void onHangUpFailed() override {}
    void onRejectInteractionSuccess() override {}
    void onRejectInteractionFailed() override {}
    void onSingleLinkMicrophoneInvitation(const char *, int, const char *, const char *) override {}
    void onSingleLinkTeacherCancel() override {}
    void onMultipleLinkHangUp(const char *, const char *) override {}
    void onHangUpAll(const char *, const char *) override {}
    void onMuteInteractiveVideo(bool) override {}
    void onMultipleLinkMicrophoneInvitation(const char *, int, const char *, const char *, int) override {}
    void onMultipleLinkTeacherAgreeOnself(int, const char *) override {}
    void onMultipleLinkTeacherAgreeOther(int, const char *, const char *, const char *, const char *) override {}
    void onMultipleLinkTeacherHangupOneself() override {}
    void onSingleTeacherConnectOther(int, const char *, const char *, const char *, const char *) override {}
    void onBeginHomeWork(const char *) override {}
    void onEndHomeWork(const char *) override {}
    void onSwitchChannel(const char *) override {}
};

// The library's log: "<folder>/Seatlink-<date>-<time>.<pid>.log".
inline QStringList seatlinkLogFiles(const QString &folder)
{
    // Sorted by name, so the date and time in the names put the files in order. The cursor relies
    // on this, because it expects new lines at the end. The names come without the folder, and a
    // folder that does not exist gives an empty list.
    return QDir(folder).entryList({QStringLiteral("Seatlink*")}, QDir::Files, QDir::Name);
}

// Each line as its severity letter, a space and its message ("I RTC  网络连接断开"),
// without glog's header and the time, thread and source of each line.
inline QStringList seatlinkLogLines(const QString &folder)
{
    QStringList lines;
    // Compiled once and shared by later calls. The first group is the severity letter and the
    // second is all that follows "] ". One space is consumed there, so a message that begins with
    // a space of its own appears with two after the letter, as in "I  RTC 初始化成功", while "I RTC"
    // means a message without one. Expected lines in tests have to keep this difference.
    static const QRegularExpression line(QStringLiteral(R"(^([IWEF])\d{8} \d\d:\d\d:\d\d\.\d{6} +\d+ [^ ]+:\d+\] (.*)$)"));
    for (const QString &name : seatlinkLogFiles(folder)) {
        // entryList gave the bare name, so the folder is put in front of it again.
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The file is read anew at each call, so lines appended since an earlier call are found.
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const auto match = line.match(QString::fromUtf8(raw));
            // Lines without the prefix, such as the header of a log file or the further lines of a
            // message with line breaks, do not match and are left out of the count as well.
            if (match.hasMatch())
                lines << match.captured(1) + QLatin1Char(' ') + match.captured(2);
        }
    }
    return lines;
}

// Reads the lines written since the last call.
class SeatlinkLogCursor
{
public:
    // Begins at the current end of the log, so lines written before the cursor was made are not
    // reported as new.
    explicit SeatlinkLogCursor(const QString &folder) : m_folder(folder) { skip(); }
    QStringList newLines()
    {
        // One reading serves both the result and the new count. A line written after this reading
        // is in neither, so the next call returns it.
        const QStringList all = seatlinkLogLines(m_folder);
        // With 10 lines seen and 13 in the log, mid(10) gives the last three; with nothing new it
        // gives an empty list.
        const QStringList fresh = all.mid(m_seen);
        m_seen = all.size();
        return fresh;
    }
    // Counts the lines present now as seen without returning them, which lets a test drop the
    // output of its own preparation.
    void skip() { m_seen = seatlinkLogLines(m_folder).size(); }

private:
    QString m_folder;
    // A number of matching lines over all files together, not a position in one file. It holds as
    // long as files only grow and new files sort after the old ones.
    int m_seen = 0;
};

// Whether the simulated engine announced an event of that name.
inline bool delivered(const QSignalSpy &spy, const QString &name)
{
    // The spy keeps one argument list for each emission, so this looks through everything since
    // the spy was made. Make the spy before the action whose event is expected.
    for (const auto &arguments : spy) {
        // The name is the second argument of the signal. value(1) gives an invalid QVariant for a
        // shorter list, which becomes an empty string here, where at(1) would fail an assertion.
        if (arguments.value(1).toString() == name)
            return true;
    }
    return false;
}

// Every file below folder that holds needle.
inline QStringList filesHolding(const QString &folder, const QByteArray &needle)
{
    QStringList found;
    // Goes into subfolders and includes hidden files, so text is found wherever below the folder
    // it was written.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The iterator returns the path with the folder in front, so it can be opened and reported
        // as it is.
        const QString path = it.next();
        QFile file(path);
        // The comparison is made on raw bytes, so needle must be in the encoding of the file. A
        // file is read whole and reported once, however often it holds the bytes.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << path;
    }
    return found;
}
