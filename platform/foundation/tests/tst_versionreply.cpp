// The version check's reply as JsonUtil::getVersionPlus reads it, and the
// updater copy that UpdateUtil::prepareUpdate makes.
#include "jsonutil.h"
#include "path.h"
#include "tempappenvironment.h"
#include "updateutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using ReplyMap = QMap<QString, QVariant>;
// The alias gives the macro a single name. Written out, the comma in QMap<QString, QVariant> would
// be read as a second macro argument.
Q_DECLARE_METATYPE(ReplyMap)

class VersionReplyTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with getVersionPlus by the _data suffix and runs that test once for each
    // row added here.
    void getVersionPlus_data();
    void getVersionPlus();

    void prepareUpdateCopiesTheUpdaterIntoTemp();
    void prepareUpdateWithoutAnUpdaterFails();
};

namespace {
// The line breaks inside the raw string are plain JSON whitespace. The instruction keeps a space
// at both ends on purpose: wholeMap expects them back, so a reader that trims its values fails.
const QByteArray kWhole = R"({"code":0,"data":{"isUpgrade":true,"maxVersion":"8.1.0","minVersion":"7.0.0",
    "showExpiration":false,"targetVersion":"8.2.0","upgradeMode":"forced",
    "downloadUrl":"https://cdn.tamso.example/pkg/Tamso_8.1.0.zip","upgradeInstruction":" 修复 问题 "}})";

// The eight keys of kWhole as the reader should return them. Each call builds a fresh map, so a
// row can add to its copy without touching the others.
ReplyMap wholeMap()
{
    return ReplyMap{{"isUpgrade", true},
                    {"maxVersion", "8.1.0"},
                    {"minVersion", "7.0.0"},
                    {"showExpiration", false},
                    {"targetVersion", "8.2.0"},
                    {"upgradeMode", "forced"},
                    {"downloadUrl", "https://cdn.tamso.example/pkg/Tamso_8.1.0.zip"},
                    {"upgradeInstruction", QStringLiteral(" 修复 问题 ")}};
}
} // namespace

// Each row holds the raw reply, the expected return value and the expected map. The return value
// only says whether the reply was a JSON object; what was found in it shows in the map alone.
void VersionReplyTest::getVersionPlus_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("isObject");
    QTest::addColumn<ReplyMap>("expected");

    QTest::newRow("whole reply") << kWhole << true << wholeMap();
    // Without a "data" object the keys are taken from the top level. The text "true" becomes a
    // bool, the number 8.1 becomes the text "8.1", and the unknown key "extra" is dropped.
    QTest::newRow("top level, no envelope")
        << QByteArray(R"({"isUpgrade":"true","maxVersion":8.1,"upgradeMode":"normal","extra":1})") << true
        << ReplyMap{{"isUpgrade", true}, {"maxVersion", "8.1"}, {"upgradeMode", "normal"}};
    // The frame's older check reads these four; beside a whole reply one of them makes nine keys.
    QTest::newRow("the older check's keys")
        << QByteArray(R"({"code":0,"data":{"path":"https://cdn.tamso.example/p.zip","updateLog":" a b ",
                         "versionCode":8.2,"miniVersion":"7.0.0","updateType":2}})")
        << true
        << ReplyMap{{"path", "https://cdn.tamso.example/p.zip"}, {"updateLog", " a b "}, {"versionCode", "8.2"},
                    {"miniVersion", "7.0.0"}};
    // The lambda is called on the spot: it takes the eight keys of wholeMap and adds
    // "versionCode", so the expected map has nine.
    QTest::newRow("whole reply and a ninth key")
        << QByteArray(R"({"code":0,"data":{"isUpgrade":true,"maxVersion":"8.1.0","minVersion":"7.0.0",
                         "showExpiration":false,"targetVersion":"8.2.0","upgradeMode":"forced",
                         "downloadUrl":"https://cdn.tamso.example/pkg/Tamso_8.1.0.zip",
                         "upgradeInstruction":" 修复 问题 ","versionCode":"8.2.0"}})")
        << true << [] { ReplyMap map = wholeMap(); map.insert("versionCode", "8.2.0"); return map; }();
    // Absent keys stay absent and are not filled with defaults, so this map has one entry, not
    // eight.
    QTest::newRow("only the keys it holds")
        << QByteArray(R"({"code":0,"data":{"isUpgrade":false}})") << true << ReplyMap{{"isUpgrade", false}};
    // A null still counts as a value: the flag is present as false and the address as an empty
    // string, unlike a key that is missing.
    QTest::newRow("nulls read as false and empty")
        << QByteArray(R"({"code":0,"data":{"showExpiration":null,"downloadUrl":null}})") << true
        << ReplyMap{{"showExpiration", false}, {"downloadUrl", QString()}};
    // A value that cannot be read as its key's type drops that key only: "perhaps" is no bool, and
    // an object or array is no text, yet "minVersion" beside them is still read.
    QTest::newRow("values of no such form stay out")
        << QByteArray(R"({"code":0,"data":{"isUpgrade":"perhaps","maxVersion":{"v":1},"downloadUrl":["x"],"minVersion":"7"}})")
        << true << ReplyMap{{"minVersion", "7"}};
    // "data" is a string here, so the top level is read instead. The number 1 counts as true, and
    // "code" is not among the returned keys.
    QTest::newRow("payload that is no object: the top level")
        << QByteArray(R"({"code":0,"data":"none","isUpgrade":1})") << true << ReplyMap{{"isUpgrade", true}};
    // Still true, since the refusal is a JSON object; the empty map is what shows that it carries
    // no version.
    QTest::newRow("refusal") << QByteArray(R"({"code":500,"message":"busy","data":null})") << true << ReplyMap{};
    QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>") << false << ReplyMap{};
    // An object inside an array does not count: the top level itself must be the object.
    QTest::newRow("array") << QByteArray(R"([{"isUpgrade":true}])") << false << ReplyMap{};
    QTest::newRow("empty") << QByteArray() << false << ReplyMap{};
}

void VersionReplyTest::getVersionPlus()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, isObject);
    QFETCH(ReplyMap, expected);

    ReplyMap map;
    QCOMPARE(JsonUtil::getVersionPlus(reply, &map), isObject);
    QCOMPARE(map, expected);
    // QVariant's == may convert between types, so the text "true" could pass the map comparison as
    // a bool. The stored type is therefore checked on its own.
    for (const QString &flag : {QStringLiteral("isUpgrade"), QStringLiteral("showExpiration")}) {
        if (map.contains(flag))
            QCOMPARE(map.value(flag).userType(), int(QMetaType::Bool));
    }
    // Without a map to fill, the call must return false even for a reply that reads well.
    QVERIFY(!JsonUtil::getVersionPlus(reply, nullptr));
}

void VersionReplyTest::prepareUpdateCopiesTheUpdaterIntoTemp()
{
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    QFile shipped(UpdateUtil::updaterProgram());
    QVERIFY(shipped.open(QIODevice::WriteOnly));
    shipped.write("#!/bin/sh\nexit 0\n");
    shipped.close();
    // A newly written file has no execute right, and prepareUpdate refuses an updater that is not
    // a program.
    QVERIFY(shipped.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // What an earlier update left in "temp".
    QVERIFY(env.writeFile(QStringLiteral("temp/update"), "an older updater"));
    // This name differs from the updater's, so copying over "update" alone would leave it behind;
    // the listing below proves that the folder was emptied.
    QVERIFY(env.writeFile(QStringLiteral("temp/Tamso_8.0.0.zip"), "an older package"));

    QString error;
    QVERIFY2(UpdateUtil::prepareUpdate(&error), qPrintable(error));
    QCOMPARE(UpdateUtil::stagedUpdaterProgram(), PATH::Instance().tempDir() + QStringLiteral("/update"));
    // Exactly one file may remain: the old package is gone and nothing was added beside the
    // updater.
    QCOMPARE(QDir(PATH::Instance().tempDir()).entryList(QDir::Files), QStringList{QStringLiteral("update")});
    QCOMPARE(env.readFile(QStringLiteral("temp/update")), QByteArray("#!/bin/sh\nexit 0\n"));
    // The copy must keep the execute right, not just the bytes, or it could not be started.
    QVERIFY(QFileInfo(UpdateUtil::stagedUpdaterProgram()).isExecutable());
}

void VersionReplyTest::prepareUpdateWithoutAnUpdaterFails()
{
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    QString error;
    QVERIFY(!UpdateUtil::prepareUpdate(&error));
    QVERIFY(error.contains(QStringLiteral("no updater")));
    QVERIFY(!QFile::exists(UpdateUtil::stagedUpdaterProgram()));

    // A file that is not a program is no updater either.
    QVERIFY(env.writeFile(QStringLiteral("update"), "text"));
    // Clears the execute right explicitly. The call also fails on a missing file, so it proves
    // that "update" above was written where updaterProgram looks.
    QVERIFY(QFile::setPermissions(UpdateUtil::updaterProgram(), QFile::ReadOwner | QFile::WriteOwner));
    // The error pointer is optional; this call leaves it out.
    QVERIFY(!UpdateUtil::prepareUpdate());
}

// Runs under a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(VersionReplyTest)
#include "tst_versionreply.moc"
