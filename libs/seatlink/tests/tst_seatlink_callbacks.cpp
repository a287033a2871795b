// The three callback interfaces: their operations in their slot order, handlers
// with every operation empty, and null handlers.

#include "cseatlink.h"
#include "seatlinktestsupport.h"
#include "tempappenvironment.h"

#include <QtTest>

#include <cstring>
#include <type_traits>

using agora::sim::AgoraSimulator;

namespace {

// The slot of a virtual operation, from its member pointer as the Itanium C++ ABI
// lays it out: one more than the operation's byte offset in the table.
template <class Member>
int slotOf(Member member)
{
    // Mirrors the two words of a member pointer. For a virtual function the first word holds 1
    // plus the byte offset of its table entry, and the second holds the adjustment to this, which
    // is not used here.
    struct Layout {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    };
    // Stops the build where member pointers have another size, since the copy below would then
    // read or leave out the wrong bytes.
    static_assert(sizeof(Member) == sizeof(Layout), "member pointers are two words");
    Layout layout;
    // A member pointer cannot be cast to a struct, so its bytes are copied instead.
    std::memcpy(&layout, &member, sizeof layout);
    // An even first word is a plain function address, so the member is not virtual. The -1
    // returned can never equal an expected slot, so such a member is reported as misplaced.
    if ((layout.pointer & 1) == 0)
        return -1;
    // With 8-byte pointers, a first word of 25 gives (25 - 1) / 8 = slot 3.
    return int((layout.pointer - 1) / sizeof(void *));
}

} // namespace

// Each list applies X to the operation names in the expected table order, so a name's position is
// its slot: onLastmileQuality is 0 and onRecvBroadcastMsg is 33. Reordering names here changes
// what the test demands of the interface.
#define RTC_SLOTS(X)                                                                                                   \
    X(onLastmileQuality) X(onWarning) X(onError) X(onRequestToken) X(onTokenPrivilegeWillExpire)                      \
    X(onJoinChannelSuccess) X(onRejoinChannelSuccess) X(onLeaveChannel) X(onFirstLocalAudioFrame)                      \
    X(onFirstLocalVideoFrame) X(onLocalAudioStateChanged) X(onLocalVideoStateChanged) X(onAudioDeviceStateChanged)     \
    X(onVideoDeviceStateChanged) X(onNetworkTypeChanged) X(onConnectionLost) X(onRtcConnectionStateChanged)            \
    X(onClientRoleChanged) X(onUserJoined) X(onUserOffline) X(onFirstRemoteAudioFrame) X(onFirstRemoteVideoFrame)      \
    X(onRemoteAudioStateChanged) X(onRemoteVideoStateChanged) X(onUserMuteAudio) X(onUserMuteVideo)                   \
    X(onAudioVolumeIndication) X(onNetworkQuality) X(onRtcStats) X(onLocalAudioStats) X(onLocalVideoStats)            \
    X(onRemoteAudioStats) X(onRemoteVideoStats) X(onRecvBroadcastMsg)

#define RTM_SLOTS(X)                                                                                                   \
    X(onLoginSuccess) X(onLoginFailure) X(onLogout) X(onRtmConnectionStateChanged) X(onJoinSuccess) X(onJoinFailure)   \
    X(onLeave) X(onMemberJoined) X(onMemberLeft) X(onMemberCountUpdated) X(onSendMessageResult) X(onMessageReceived)   \
    X(onSendPeerMessageResult) X(onPeerMessageReceived) X(onGetMembers) X(onMultipleLinkHandsUpSucceed)               \
    X(onMultipleLinkHandsUpFailure) X(onMultipleLinkCancleHandsUpSucceed) X(onMultipleLinkCancleHandsUpFailure)       \
    X(onSingleConnectOneselfSucceed) X(onSingleConnectOneselfFailed) X(onHangUpSuccess) X(onHangUpFailed)             \
    X(onRejectInteractionSuccess) X(onRejectInteractionFailed) X(onSingleLinkMicrophoneInvitation)                    \
    X(onSingleLinkTeacherCancel) X(onMultipleLinkHangUp) X(onHangUpAll) X(onMuteInteractiveVideo)                     \
    X(onMultipleLinkMicrophoneInvitation) X(onMultipleLinkTeacherAgreeOnself) X(onMultipleLinkTeacherAgreeOther)      \
    X(onMultipleLinkTeacherHangupOneself) X(onSingleTeacherConnectOther) X(onBeginClass)

// onReserved holds slot 9. Without it, each name after it would be expected one slot too early.
#define IM_SLOTS(X)                                                                                                    \
    X(onLoginSuccess) X(onLoginFailure) X(onLogoutSuccess) X(onLogoutFailure) X(onGroupJoinSuccess)                    \
    X(onGroupJoinFailure) X(onGroupQuitSuccess) X(onGroupQuitFailure) X(onMessageReceived) X(onReserved)              \
    X(onMultipleLinkHandsUpSucceed) X(onMultipleLinkHandsUpFailure) X(onMultipleLinkCancleHandsUpSucceed)             \
    X(onMultipleLinkCancleHandsUpFailure) X(onSingleConnectOneselfSucceed) X(onSingleConnectOneselfFailed)            \
    X(onHangUpSuccess) X(onHangUpFailed) X(onRejectInteractionSuccess) X(onRejectInteractionFailed)                   \
    X(onSingleLinkMicrophoneInvitation) X(onSingleLinkTeacherCancel) X(onMultipleLinkHangUp) X(onHangUpAll)           \
    X(onMuteInteractiveVideo) X(onMultipleLinkMicrophoneInvitation) X(onMultipleLinkTeacherAgreeOnself)               \
    X(onMultipleLinkTeacherAgreeOther) X(onMultipleLinkTeacherHangupOneself) X(onSingleTeacherConnectOther)           \
    X(onBeginHomeWork) X(onEndHomeWork) X(onSwitchChannel)

// Abstract, without a virtual destructor, so the first operation takes slot 0.
static_assert(std::is_abstract<rtcSdkCallback>::value && !std::has_virtual_destructor<rtcSdkCallback>::value, "");
static_assert(std::is_abstract<rtmSdkCallback>::value && !std::has_virtual_destructor<rtmSdkCallback>::value, "");
static_assert(std::is_abstract<imWrapTMCallback>::value && !std::has_virtual_destructor<imWrapTMCallback>::value, "");
// One pointer is the size of the table pointer alone, so a data member added to the interface
// breaks the build.
static_assert(std::is_empty<rtcSdkCallback>::value == false && sizeof(rtcSdkCallback) == sizeof(void *),
              "the RTC interface holds no data");
// imWrapTMCallback gets no such size check because it carries the ownUserId field.
static_assert(sizeof(rtmSdkCallback) == sizeof(void *), "the RTM interface holds no data");

class TestSeatlinkCallbacks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Does the slot comparison while building the rows, one row per interface, and hands the test
    // function only the results.
    void operationsInSlotOrder_data()
    {
        QTest::addColumn<QStringList>("misplaced");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expectedCount");
        int slot;
        QStringList misplaced;
// slot advances whether or not the name matches, so one wrong entry does not upset the check of
// the next. If the interface swapped onWarning and onError, just those two would be listed. After
// the last name, slot equals the number of names in the list.
#define CHECK_SLOT(Interface, Name)                                                                                    \
    if (slotOf(&Interface::Name) != slot++)                                                                            \
        misplaced << QStringLiteral(#Name);
#define RTC_CHECK(Name) CHECK_SLOT(rtcSdkCallback, Name)
#define RTM_CHECK(Name) CHECK_SLOT(rtmSdkCallback, Name)
#define IM_CHECK(Name) CHECK_SLOT(imWrapTMCallback, Name)
        // Both slot and misplaced are shared by the three passes, so each pass must reset them
        // first.
        slot = 0;
        misplaced.clear();
        RTC_SLOTS(RTC_CHECK)
        QTest::newRow("rtcSdkCallback") << misplaced << slot << 34;
        slot = 0;
        misplaced.clear();
        RTM_SLOTS(RTM_CHECK)
        QTest::newRow("rtmSdkCallback") << misplaced << slot << 36;
        slot = 0;
        misplaced.clear();
        IM_SLOTS(IM_CHECK)
        QTest::newRow("imWrapTMCallback") << misplaced << slot << 33;
#undef RTC_CHECK
#undef RTM_CHECK
#undef IM_CHECK
#undef CHECK_SLOT
    }
    // The count catches what the name check cannot: a name dropped from the end of a list leaves
    // misplaced empty, but the RTC count would be 33 instead of 34.
    void operationsInSlotOrder()
    {
        QFETCH(QStringList, misplaced);
        QFETCH(int, count);
        QFETCH(int, expectedCount);
        QCOMPARE(misplaced, QStringList());
        QCOMPARE(count, expectedCount);
    }

    void theImHandlerCarriesTheStudentsOwnId()
    {
        EmptyImCallback handler;
        QCOMPARE(handler.ownUserId, std::string());
        handler.ownUserId = "student-im-1";
        // Reading through the base reference proves that the field belongs to the interface itself
        // and is not a second one declared in the handler.
        imWrapTMCallback &asInterface = handler;
        QCOMPARE(asInterface.ownUserId, std::string("student-im-1"));
    }

    // Installed handlers that do nothing let the engine run without reporting anything.
    void emptyHandlersCanBeInstalled()
    {
        TempAppEnvironment env;
        AgoraSimulator::instance()->reset();
        // The handlers are declared before link, so they are destroyed after it and the pointers
        // passed to it stay valid for its whole life.
        EmptyRtcCallback rtc;
        EmptyRtmCallback rtm;
        EmptyImCallback im;
        (void)im;
        const QString logDir = env.filePath("log");
        // The UTF-8 copy of logDir is a temporary that ends with this statement, so the path
        // pointer is valid only while the constructor runs.
        CSeatlink link("app", "room-1", 1001, 3003, 2002, 0, 0, 0, 0, 0, "t", "t", &rtc, &rtm,
                       logDir.toUtf8().constData());
        QCOMPARE(link.rtcInit(), 0);
        // Attached before the join so that deliveries from the join onwards are recorded.
        QSignalSpy spy(AgoraSimulator::instance(), &AgoraSimulator::callbackDelivered);
        QCOMPARE(link.rtcJoinChannel("t", "room-1", 1001), 0);
        auto *far = AgoraSimulator::instance()->engine()->farSide();
        far->userJoined(2002, 1);
        // The explicit length of 3 keeps the embedded null byte; without it the string would end
        // after "x".
        far->metadataReceived(2002, std::string("x\0y", 3), 0);
        far->rtcStats(agora::rtc::RtcStats());
        // Statistics are raised last, so once they have arrived the metadata is checked without a
        // further wait.
        QTRY_VERIFY(delivered(spy, "onRtcStats"));
        QVERIFY(delivered(spy, "onMetadataReceived"));
        // The handler itself leaves no trace, so the log is what shows that the join of user 2002
        // was processed.
        QVERIFY(seatlinkLogLines(logDir).contains("I RTC  远端用户 2002 加入 RTC 频道"));
    }
};

// Supplies a QCoreApplication, whose event loop QTRY_VERIFY runs while it waits, without needing a
// display.
QTEST_GUILESS_MAIN(TestSeatlinkCallbacks)
#include "tst_seatlink_callbacks.moc"
