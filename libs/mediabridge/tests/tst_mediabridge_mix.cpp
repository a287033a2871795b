// Mix transcoding: the configuration's defaults, the preset layout's rectangles for
// the default and other capture and output sizes, users given by the caller,
// switching mixing off, and how reading failures and a missing cloud end.

#include "mbenginecase.h"
#include "mbtestsupport.h"
#include "mediabridge.h"
#include "trtcsimulator.h"
#include "txsdkwrapper.h"

#include <QtTest>

using namespace mediabridge;
using trtc::sim::TrtcSimulator;

namespace {

// Sends mixing requests to an engine and reads back the configuration the simulator recorded. Most
// tests are tables whose rows hold a request and the mix users or values expected from it. To keep
// rows short, describe() turns each recorded user into one line of text, and tiles() produces the
// lines of the four remote users for a given output height. The rectangles in the rows come from
// fitting the capture into the area left of a 320-wide column and centring it there. A separate
// table lists the requests that end in an error or in no call.
const QString kMain = QStringLiteral("$PLACE_HOLDER_LOCAL_MAIN$");
const QString kSub = QStringLiteral("$PLACE_HOLDER_LOCAL_SUB$");
const QString kRemote = QStringLiteral("$PLACE_HOLDER_REMOTE$");

// "userId stream zOrder left,top,right,bottom inputType" for each mix user.
QStringList describe(const QVariantList &users)
{
    QStringList lines;
    for (const QVariant &u : users) {
        const QVariantMap user = u.toMap();
        const QVariantMap r = user.value("rect").toMap();
        // A missing userId shows as a dash and missing numbers as 0, so an entry without content
        // reads "- 0 0 0,0,0,0 0".
        lines << QStringLiteral("%1 %2 %3 %4,%5,%6,%7 %8")
                     .arg(user.value("userId", QStringLiteral("-")).toString())
                     .arg(user.value("streamType").toInt())
                     .arg(user.value("zOrder").toInt())
                     .arg(r.value("left").toInt())
                     .arg(r.value("top").toInt())
                     .arg(r.value("right").toInt())
                     .arg(r.value("bottom").toInt())
                     .arg(user.value("inputType").toInt());
    }
    return lines;
}

// The remote tiles are 88 x 66, stacked upwards from the bottom left, 6 from the edges and 4
// apart. For height 720 the first spans 648 to 714 and the next 578 to 644. Their zOrder runs from
// 3 to 6, above the two local users.
QStringList tiles(int height)
{
    QStringList lines;
    for (int i = 0; i < 4; ++i) {
        const int bottom = height - 6 - 70 * i;
        lines << QStringLiteral("%1 0 %2 6,%3,94,%4 1").arg(kRemote).arg(3 + i).arg(bottom - 66).arg(bottom);
    }
    return lines;
}

QVariantMap lastMixCall()
{
    const auto calls = TrtcSimulator::instance()->calls("setMixTranscodingConfig");
    // Without a call the map is empty and lookups in it give 0 or false, so a comparison fails
    // without reading past the list.
    return calls.isEmpty() ? QVariantMap() : calls.last().args;
}

} // namespace

class TestMix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_case.init();
        m_engine = m_case.engine;
    }

    void cleanup()
    {
        m_case.cleanup();
        // The engine belongs to m_case, so the pointer is dropped here and not deleted.
        m_engine = nullptr;
        Mediabridge::DestroyInstance();
    }

    void emptyRequestAppliesTheDefaults()
    {
        QCOMPARE(m_engine->SetMixTranscodingConfig("{}"), 0);
        const auto calls = TrtcSimulator::instance()->calls("setMixTranscodingConfig");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().cloud, QStringLiteral("main"));
        const QVariantMap c = calls.first().args;
        const QVariantMap expected{{"set", true}, {"mode", 3}, {"appId", 0u}, {"bizId", 0u}, {"videoWidth", 1280u},
                                   {"videoHeight", 720u}, {"videoBitrate", 1000u}, {"videoFramerate", 15u},
                                   {"videoGOP", 1u}, {"backgroundColor", 0x61B9F1u}, {"audioSampleRate", 48000u},
                                   {"audioBitrate", 64u}, {"audioChannels", 1u}, {"mixUsersArraySize", 6u}};
        // Compares the listed keys one by one, so that a failure concerns a single value; the mix
        // users are compared separately below.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(c.value(it.key()), it.value());
        // Optional texts that weren't given are left out, not sent as empty ones.
        QVERIFY(!c.contains("streamId"));
        QVERIFY(!c.contains("backgroundImage"));
        // The column takes 320 of 1280, leaving 960 x 720 for the share. A 1600 x 960 capture
        // scaled to width 960 is 576 high, and (720 - 576) / 2 puts its top at 72 and its bottom
        // at 648.
        QCOMPARE(describe(c.value("mixUsers").toList()),
                 QStringList({kMain + " 0 1 960,0,1280,240 1", kSub + " 2 2 0,72,960,648 1"}) + tiles(720));

        // The layout logs the sizes it worked with, which shows the default capture of 1600 x 960.
        const auto log = m_case.log(QStringLiteral("TxSdkWrapper::GetMixUsersArrayThree"));
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().text, QStringLiteral(" mixUsersArraySize: 6 capture rect width: 1600 capture rect height: "
                                                  "960 display rect width: 1280 display rect height: 720 bOk: true"));
        const auto entry = m_case.log(QStringLiteral("TxSdkWrapper::SetMixTranscodingConfig"));
        QCOMPARE(entry.size(), 1);
        QCOMPARE(entry.first().text, QStringLiteral(" ret: 0 GetMixUsersArray: true params: {}"));
    }

    void presetLayout_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QSize>("output");

        // The two local users swap rectangles and also places in the list: the small area comes
        // first and the large one second.
        QTest::newRow("layoutType 1: the camera takes the large area")
            << QByteArray(R"({"layoutType":1})")
            << QStringList({kSub + " 2 1 960,0,1280,240 1", kMain + " 0 2 0,72,960,648 1"}) + tiles(720)
            << QSize(1280, 720);
        // 960 x 720 / 1280 is 540 high, and half of the remaining 180 gives a top of 90.
        QTest::newRow("16:9 capture: 960 x 540")
            << QByteArray(R"({"captureWndSize":{"width":1280,"height":720}})")
            << QStringList({kMain + " 0 1 960,0,1280,240 1", kSub + " 2 2 0,90,960,630 1"}) + tiles(720)
            << QSize(1280, 720);
        // 1920 - 320 leaves 1600, so the 1600 x 960 capture fits unscaled, with (1080 - 960) / 2 =
        // 60 above and below.
        QTest::newRow("1920 x 1080 output replaces videoWidth and videoHeight")
            << QByteArray(R"({"videoWidth":640,"videoHeight":360,"videoSize":{"width":1920,"height":1080}})")
            << QStringList({kMain + " 0 1 1600,0,1920,240 1", kSub + " 2 2 0,60,1600,1020 1"}) + tiles(1080)
            << QSize(1920, 1080);
        // Here the height is the limit: 720 x 600 / 800 is 540 wide, and (960 - 540) / 2 puts the
        // left edge at 210. The camera's left edge equals that fitted width, 540, as it equals 960
        // in the default layout.
        QTest::newRow("a tall capture is centred horizontally")
            << QByteArray(R"({"captureWndSize":{"width":600,"height":800}})")
            << QStringList({kMain + " 0 1 540,0,860,240 1", kSub + " 2 2 210,0,750,720 1"}) + tiles(720)
            << QSize(1280, 720);
        // 960 x 720 has the very shape of the area, so no margin is left on either side.
        QTest::newRow("the capture's exact ratio fills the area")
            << QByteArray(R"({"captureWndSize":{"width":960,"height":720}})")
            << QStringList({kMain + " 0 1 960,0,1280,240 1", kSub + " 2 2 0,0,960,720 1"}) + tiles(720)
            << QSize(1280, 720);
        // The output size follows videoWidth and videoHeight, but the rectangles are computed from
        // videoSize, which stays at 1280 x 720 when absent.
        QTest::newRow("videoWidth alone does not move the layout")
            << QByteArray(R"({"videoWidth":1920,"videoHeight":1080})")
            << QStringList({kMain + " 0 1 960,0,1280,240 1", kSub + " 2 2 0,72,960,648 1"}) + tiles(720)
            << QSize(1920, 1080);
        // The count cuts the list from its end, so the local users are the last to go.
        QTest::newRow("mixUsers 3: the two local users and the first tile")
            << QByteArray(R"({"mixUsers":3})")
            << QStringList({kMain + " 0 1 960,0,1280,240 1", kSub + " 2 2 0,72,960,648 1", tiles(720).first()})
            << QSize(1280, 720);
        // The layout has six users; the count still decides the array's size, and the two extra
        // entries stay zeroed.
        QTest::newRow("mixUsers 8: empty entries after the sixth")
            << QByteArray(R"({"mixUsers":8})")
            << QStringList({kMain + " 0 1 960,0,1280,240 1", kSub + " 2 2 0,72,960,648 1"}) + tiles(720)
                   + QStringList{"- 0 0 0,0,0,0 0", "- 0 0 0,0,0,0 0"}
            << QSize(1280, 720);
        QTest::newRow("mixUsers 0: no users") << QByteArray(R"({"mixUsers":0})") << QStringList() << QSize(1280, 720);
        // The preset is used here, cut to one user by mixUsers.
        QTest::newRow("an empty array counts as no users given")
            << QByteArray(R"({"mixUsersArray":[],"mixUsers":1})") << QStringList({kMain + " 0 1 960,0,1280,240 1"})
            << QSize(1280, 720);
    }
    void presetLayout()
    {
        QFETCH(QByteArray, request);
        QFETCH(QStringList, users);
        QFETCH(QSize, output);
        QCOMPARE(m_engine->SetMixTranscodingConfig(request.constData()), 0);
        const QVariantMap c = lastMixCall();
        QCOMPARE(c.value("set").toBool(), true);
        QCOMPARE(describe(c.value("mixUsers").toList()), users);
        // The size sent along has to match the entries, also when there are none.
        QCOMPARE(c.value("mixUsersArraySize").toInt(), users.size());
        QCOMPARE(QSize(c.value("videoWidth").toInt(), c.value("videoHeight").toInt()), output);
    }

    void configurationKeys_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("every number")
            << QByteArray(R"({"appId":7,"bizId":8,"mode":1,"videoBitrate":900,"audioChannels":2,"videoFramerate":20,)"
                          R"("videoGOP":3,"audioSampleRate":44100,"audioBitrate":96,"streamId":"s1"})")
            << QVariantMap{{"appId", 7u}, {"bizId", 8u}, {"mode", 1}, {"videoBitrate", 900u}, {"audioChannels", 2u},
                           {"videoFramerate", 20u}, {"videoGOP", 3u}, {"audioSampleRate", 44100u},
                           {"audioBitrate", 96u}, {"streamId", "s1"}, {"backgroundColor", 0x61B9F1u}}
            << QStringList{"backgroundImage"};
        // The colour is 0 here and not the default 0x61B9F1, because the image takes its place
        // before the colour is looked at.
        QTest::newRow("a background image leaves the colour unread")
            << QByteArray(R"({"backgroundImage":"bg.png","backgroundColor":255})")
            << QVariantMap{{"backgroundImage", "bg.png"}, {"backgroundColor", 0u}} << QStringList{"streamId"};
        QTest::newRow("a colour without an image")
            << QByteArray(R"({"backgroundColor":255})") << QVariantMap{{"backgroundColor", 255u}}
            << QStringList{"backgroundImage"};
    }
    void configurationKeys()
    {
        QFETCH(QByteArray, request);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, absent);
        QCOMPARE(m_engine->SetMixTranscodingConfig(request.constData()), 0);
        const QVariantMap c = lastMixCall();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(c.value(it.key()), it.value());
        // Names the key in the failure message, which a bare check inside a loop would not.
        for (const QString &key : absent)
            QVERIFY2(!c.contains(key), qPrintable(key));
    }

    void givenUsers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QStringList>("roomIds");
        // For an audio-only user the given rectangle is not read, so it stays at zero.
        QTest::newRow("one audio-only user")
            << QByteArray(R"({"mixUsersArray":[{"userId":"u1","roomId":"r1","pureAudio":true,)"
                          R"("rect":{"left":1,"top":2,"right":3,"bottom":4}}]})")
            << QStringList{"u1 0 0 0,0,0,0 0"} << QStringList{"r1"};
        // mixUsers says 1 but both users are sent: the array's own length counts. They keep their
        // order although the zOrder values run the other way, and keys left out become 0.
        QTest::newRow("users in array order, with their rectangles")
            << QByteArray(R"({"mixUsers":1,"mixUsersArray":[{"zOrder":2,"streamType":2,"userId":"t",)"
                          R"("rect":{"left":0,"top":0,"right":640,"bottom":360}},{"zOrder":1,"userId":"s","roomId":"9"}]})")
            << QStringList{"t 2 2 0,0,640,360 0", "s 0 1 0,0,0,0 0"} << QStringList{QString(), "9"};
    }
    void givenUsers()
    {
        QFETCH(QByteArray, request);
        QFETCH(QStringList, users);
        QFETCH(QStringList, roomIds);
        QCOMPARE(m_engine->SetMixTranscodingConfig(request.constData()), 0);
        const QVariantList mixUsers = lastMixCall().value("mixUsers").toList();
        QCOMPARE(describe(mixUsers), users);
        // A null QString in the row means that the roomId key must be absent, which an empty text
        // would not express.
        for (int i = 0; i < roomIds.size(); ++i) {
            const QVariantMap user = mixUsers.at(i).toMap();
            QCOMPARE(user.value("roomId").toString(), roomIds.at(i));
            QCOMPARE(user.contains("roomId"), !roomIds.at(i).isNull());
            // Just the row with a single user asks for pureAudio, so that is how it is recognised
            // here.
            QCOMPARE(user.value("pureAudio").toBool(), i == 0 && users.size() == 1);
        }
        // The preset layout is not computed when users are given.
        QVERIFY(m_case.log(QStringLiteral("TxSdkWrapper::GetMixUsersArrayThree")).isEmpty());
    }

    void unsetSendsANullConfig_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("alone") << QByteArray(R"({"unsetMixTranscodingConfig":true})");
        // Both extra keys have the wrong type and would fail the reading, so a result of 0 shows
        // that they weren't looked at.
        QTest::newRow("no other key matters")
            << QByteArray(R"({"unsetMixTranscodingConfig":true,"videoBitrate":"not read","mixUsersArray":7})");
    }
    void unsetSendsANullConfig()
    {
        QFETCH(QByteArray, request);
        QCOMPARE(m_engine->SetMixTranscodingConfig(request.constData()), 0);
        const auto calls = TrtcSimulator::instance()->calls("setMixTranscodingConfig");
        QCOMPARE(calls.size(), 1);
        // Apart from set being false the call has no arguments, which means that the SDK got no
        // configuration.
        QCOMPARE(calls.first().args, QVariantMap({{"set", false}}));
        const auto entry = m_case.log(QStringLiteral("TxSdkWrapper::SetMixTranscodingConfig"));
        QCOMPARE(entry.size(), 1);
        // No users are worked out on this path, so the entry lacks the GetMixUsersArray part it
        // has otherwise.
        QCOMPARE(entry.first().text, QStringLiteral(" ret: 0 params: ") + QString::fromUtf8(request));
    }

    // A request that can't be read answers -1 but still mixes with what was read and defaults for
    // the rest. A missing cloud or an impossible layout answers 0 and makes no call, so in those
    // rows bitrate and users are placeholders.
    void failuresAndMissingCloud_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<int>("users");
        QTest::newRow("not JSON: preset with defaults") << QByteArray("{\"mode\":") << -1 << 1 << 1000 << 6;
        // The bitrate is read before the frame rate, so 800 is kept when the frame rate fails.
        QTest::newRow("wrong type: keys before it kept")
            << QByteArray(R"({"videoBitrate":800,"videoFramerate":"fast"})") << -1 << 1 << 800 << 6;
        // One unreadable user discards the whole array, and the preset's six users take its place.
        QTest::newRow("a broken mix user: no users given, preset instead")
            << QByteArray(R"({"mixUsersArray":[{"userId":5}]})") << -1 << 1 << 1000 << 6;
        QTest::newRow("videoSize not an object") << QByteArray(R"({"videoSize":1920})") << -1 << 1 << 1000 << 6;
        QTest::newRow("sub room without a sub-room cloud") << QByteArray(R"({"channelType":2})") << 0 << 0 << 0 << 0;
        QTest::newRow("unset for a missing sub-room cloud")
            << QByteArray(R"({"channelType":2,"unsetMixTranscodingConfig":true})") << 0 << 0 << 0 << 0;
        // Fitting needs the ratio of width to height, which a height of 0 doesn't give.
        QTest::newRow("a capture of height 0 cannot be fitted")
            << QByteArray(R"({"captureWndSize":{"width":1600,"height":0}})") << 0 << 0 << 0 << 0;
        // 320 - 320 leaves a width of 0 for the large area.
        QTest::newRow("an output narrower than the column")
            << QByteArray(R"({"videoSize":{"width":320,"height":720}})") << 0 << 0 << 0 << 0;
        QTest::newRow("a negative count") << QByteArray(R"({"mixUsers":-1})") << 0 << 0 << 0 << 0;
        // Refused as a whole; the count is not lowered to one that would work.
        QTest::newRow("more users than can be mixed") << QByteArray(R"({"mixUsers":100000})") << 0 << 0 << 0 << 0;
    }
    void failuresAndMissingCloud()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(int, calls);
        QFETCH(int, bitrate);
        QFETCH(int, users);
        QCOMPARE(m_engine->SetMixTranscodingConfig(request.constData()), result);
        QCOMPARE(TrtcSimulator::instance()->calls("setMixTranscodingConfig").size(), calls);
        // Without a call there is no configuration to compare.
        if (calls) {
            QCOMPARE(lastMixCall().value("videoBitrate").toInt(), bitrate);
            QCOMPARE(lastMixCall().value("mixUsersArraySize").toInt(), users);
        }
    }

    void subRoomCloud()
    {
        QCOMPARE(m_engine->CreateSubChannel("{}"), 0);
        // Drops what creating the sub channel recorded, so the record starts with the mixing
        // request.
        TrtcSimulator::instance()->clearCalls();
        QCOMPARE(m_engine->SetMixTranscodingConfig(R"({"channelType":2,"mixUsers":2})"), 0);
        const auto calls = TrtcSimulator::instance()->calls("setMixTranscodingConfig");
        QCOMPARE(calls.size(), 1);
        // Checks the beginning of the name alone, so the test doesn't depend on what follows it.
        QVERIFY(calls.first().cloud.startsWith(QStringLiteral("sub")));
    }

private:
    EngineCase m_case;
    TxSdkWrapper *m_engine = nullptr;
};

QTEST_MAIN(TestMix)
#include "tst_mediabridge_mix.moc"
