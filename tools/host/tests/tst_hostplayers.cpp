// The host's player modes as they read their command line and the service's
// courses: which lesson a mode opens (a named one only when the players open
// it, else the first of the window's kind) and the live info handed over in
// the form the standalone live window reads.

#include "hostplayers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Holds the three fields that decide the lookup: the id, the kind and the second-screen flag.
QJsonObject lesson(const char *id, const char *kind, bool secondScreen)
{
    return {{"lessonId", id}, {"kind", kind}, {"secondScreen", secondScreen}};
}

// Two courses as the page API lists them: a classroom live lesson first, then
// the second-screen lessons of each kind.
QJsonObject courses()
{
    return {{"courses", QJsonArray{QJsonObject{{"lessons", QJsonArray{lesson("6101", "live", false),
                                                                       lesson("6102", "recorded", false)}}},
                                   QJsonObject{{"lessons", QJsonArray{lesson("6103", "live", false),
                                                                       lesson("6106", "live", true),
                                                                       lesson("6104", "recorded", true),
                                                                       lesson("6105", "recorded", true)}}}}}};
}

} // namespace

// Covers the static functions of HostPlayers, so no window, sign-in or server is needed; courses()
// takes the place of the service's reply. Modes go through the data tables as int, a type QFETCH
// can read without a metatype declaration for the enum.
class TestHostPlayers : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void findLesson_data();
    void findLesson();
    void liveInfoInTheStandaloneForm();
};

void TestHostPlayers::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("lessonId");

    QTest::newRow("no mode") << QStringList{"tamsohost"} << true << int(HostPlayers::Mode::None) << QString();
    QTest::newRow("recorded, no lesson") << QStringList{"tamsohost", "--rewindo"} << true
                                         << int(HostPlayers::Mode::Rewindo) << QString();
    QTest::newRow("live with its lesson") << QStringList{"tamsohost", "--dualpane", "6106"} << true
                                          << int(HostPlayers::Mode::Dualpane) << QStringLiteral("6106");
    // What follows --rewindo is read as the next option and not as a lesson id, and the later mode
    // wins: Dualpane with an empty id.
    QTest::newRow("an option is no lesson") << QStringList{"tamsohost", "--rewindo", "--dualpane"} << true
                                            << int(HostPlayers::Mode::Dualpane) << QString();
    // The mode and id of this row are not compared, as parse() looks at them only when ok is true.
    QTest::newRow("unknown option") << QStringList{"tamsohost", "--other"} << false << int(HostPlayers::Mode::None)
                                    << QString();
}

void TestHostPlayers::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(int, mode);
    QFETCH(QString, lessonId);
    // Mode and id start with values that the "no mode" row does not expect, so that row passes
    // only if HostPlayers::parse itself writes None and an empty id.
    HostPlayers::Mode parsed = HostPlayers::Mode::Rewindo;
    QString id = QStringLiteral("left over");
    QString error;
    QCOMPARE(HostPlayers::parse(arguments, &parsed, &id, &error), ok);
    // An error text must come with a failure and only then.
    QCOMPARE(error.isEmpty(), ok);
    if (ok) {
        QCOMPARE(int(parsed), mode);
        QCOMPARE(id, lessonId);
    }
}

void TestHostPlayers::findLesson_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("lessonId");
    QTest::addColumn<QString>("found");

    const int recorded = int(HostPlayers::Mode::Rewindo);
    const int live = int(HostPlayers::Mode::Dualpane);
    // 6103 is live and stands earlier, but its secondScreen is false, so the search has to go on
    // to 6106.
    QTest::newRow("first live of the second screen") << live << QString() << QStringLiteral("6106");
    // 6102 is passed over in the same way, and 6104 comes before 6105 by its place in the list.
    QTest::newRow("first recorded of the second screen") << recorded << QString() << QStringLiteral("6104");
    // 6105 is the second match, so this row fails if the given id is ignored and the first match
    // taken.
    QTest::newRow("a named recorded lesson") << recorded << QStringLiteral("6105") << QStringLiteral("6105");
    QTest::newRow("a named live lesson") << live << QStringLiteral("6106") << QStringLiteral("6106");
    // A classroom lesson's opening command holds nothing the players read.
    QTest::newRow("a classroom live lesson") << live << QStringLiteral("6103") << QString();
    QTest::newRow("a classroom recorded lesson") << recorded << QStringLiteral("6102") << QString();
    // 6104 exists and is a second-screen lesson, but a recorded one: a matching id does not
    // outweigh the wrong kind.
    QTest::newRow("a lesson of the other kind") << live << QStringLiteral("6104") << QString();
    QTest::newRow("no such lesson") << recorded << QStringLiteral("9999") << QString();
}

void TestHostPlayers::findLesson()
{
    QFETCH(int, mode);
    QFETCH(QString, lessonId);
    QFETCH(QString, found);
    const QJsonObject lesson = HostPlayers::findLesson(courses(), HostPlayers::Mode(mode), lessonId);
    // A missing key reads as an empty string, so an empty object passes here when no lesson is
    // expected. The next check also rules out an object that has fields but no lessonId.
    QCOMPARE(lesson.value(QStringLiteral("lessonId")).toString(), found);
    QCOMPARE(lesson.isEmpty(), found.isEmpty());
}

// The nesting is turned round: conf.pullConfs becomes pullConfs.conf, with the lines unchanged and
// in order, while liveRoomId stays at the top level. Objects are compared rather than text, so key
// order does not matter, but an outer "conf" left behind would fail the test.
void TestHostPlayers::liveInfoInTheStandaloneForm()
{
    const QJsonArray lines{QJsonObject{{"rtmpUrl", "http://127.0.0.1/1"}}, QJsonObject{{"rtmpUrl", "http://127.0.0.1/2"}}};
    const QString client = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"liveRoomId", "8106"}, {"conf", QJsonObject{{"pullConfs", lines}}}})
            .toJson(QJsonDocument::Compact));
    const QJsonObject standalone = QJsonDocument::fromJson(HostPlayers::standaloneLiveInfo(client).toUtf8()).object();
    QCOMPARE(standalone, (QJsonObject{{"liveRoomId", "8106"}, {"pullConfs", QJsonObject{{"conf", lines}}}}));
}

QTEST_MAIN(TestHostPlayers)
#include "tst_hostplayers.moc"
