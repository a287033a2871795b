// What may play: http(s) addresses, and local files only inside the course
// download folder, whatever road a path takes to get there.
#include "path.h"
#include "playbacksourcecheck.h"
#include "tempappenvironment.h"
#include "userdatautil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtTest>

#include <memory>

// QTest::addColumn and QFETCH carry the Kind column as a QVariant, which needs this declaration at
// global scope, ahead of their use.
Q_DECLARE_METATYPE(PlaybackSourceCheck::Kind)

class TestPlaybackSourceCheck : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_env.reset(); }

    void sources_data();
    void sources();
    void theFolderComesFromTheSetting();
    void noDownloadFolderRefusesEveryFile();

private:
    // "{dl}" the download folder, "{out}" a folder beside it.
    QString expand(QString text) const
    {
        // Works on its own copy of the text. A string without a placeholder, such as an https
        // address or the empty location of a refused row, comes back unchanged, so sources() can
        // pass both columns through here.
        return text.replace(QLatin1String("{dl}"), m_downloads).replace(QLatin1String("{out}"), m_outside);
    }

    std::unique_ptr<TempAppEnvironment> m_env;
    QString m_downloads;
    QString m_outside;
};

// Builds three sibling folders: "dl" with one lesson, "dl-other" whose name merely begins the same
// way, and "out" with a file that must not play. The links then cross the border in both
// directions, so that a path's text and its real target disagree.
void TestPlaybackSourceCheck::init()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    QVERIFY(m_env->writeFile(QStringLiteral("dl/视频/第1讲.mp4"), "video"));
    QVERIFY(m_env->writeFile(QStringLiteral("dl-other/a.mp4"), "video"));
    QVERIFY(m_env->writeFile(QStringLiteral("out/secret.mp4"), "not a lesson"));
    // canonicalPath() returns an empty string for a folder that does not exist, so the files are
    // written first. The resolved form matters because sources() compares locations exactly, and
    // the temporary folder may itself be reached through a link.
    m_downloads = QDir(m_env->filePath(QStringLiteral("dl"))).canonicalPath();
    m_outside = QDir(m_env->filePath(QStringLiteral("out"))).canonicalPath();
    // QFile::link takes the target first and the link's name second: this link lies in the
    // download folder and points out of it, the next one does the opposite.
    QVERIFY(QFile::link(m_outside + QStringLiteral("/secret.mp4"), m_downloads + QStringLiteral("/视频/leads-out.mp4")));
    QVERIFY(QFile::link(m_downloads + QStringLiteral("/视频/第1讲.mp4"), m_outside + QStringLiteral("/leads-in.mp4")));
    QVERIFY(QFile::link(m_outside, m_downloads + QStringLiteral("/linked-folder")));
}

// Each row gives a source, the expected verdict and the expected location. The rows for files use
// placeholders, since the real folders differ from run to run and are filled in by sources().
void TestPlaybackSourceCheck::sources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<PlaybackSourceCheck::Kind>("kind");
    QTest::addColumn<QString>("location"); // expanded; empty when refused

    using K = PlaybackSourceCheck::Kind;
    const QString lesson = QStringLiteral("{dl}/视频/第1讲.mp4");
    QTest::newRow("https") << "https://cdn.example.test/v/1.mp4?t=1" << K::Remote << "https://cdn.example.test/v/1.mp4?t=1";
    QTest::newRow("http to this machine") << "http://127.0.0.1:8080/media/lesson-clip.mp4" << K::Remote
                                          << "http://127.0.0.1:8080/media/lesson-clip.mp4";
    // The expected location keeps the capitals: the scheme is matched without regard to case, but
    // the address is handed on as it was written.
    QTest::newRow("scheme in capitals") << "HTTPS://cdn.example.test/1.mp4" << K::Remote << "HTTPS://cdn.example.test/1.mp4";
    // With three slashes the host is empty and "/etc/passwd" is the path, so a matching scheme
    // alone is not enough.
    QTest::newRow("http without host") << "http:///etc/passwd" << K::Refused << "";
    QTest::newRow("bare scheme") << "https://" << K::Refused << "";
    QTest::newRow("ftp") << "ftp://cdn.example.test/1.mp4" << K::Refused << "";
    QTest::newRow("rtsp") << "rtsp://cam.example.test/live" << K::Refused << "";
    QTest::newRow("udp listener") << "udp://@:1234" << K::Refused << "";
    QTest::newRow("a device") << "v4l2:///dev/video0" << K::Refused << "";
    QTest::newRow("the screen") << "screen://" << K::Refused << "";
    QTest::newRow("file on another host") << "file://host.example.test/share/1.mp4" << K::Refused << "";
    QTest::newRow("relative path") << "media/lesson-clip.mp4" << K::Refused << "";
    QTest::newRow("empty") << "" << K::Refused << "";
    QTest::newRow("blank") << "  " << K::Refused << "";
    QTest::newRow("control character") << "https://cdn.example.test/1.mp4\n:sout=#file{dst=/tmp/x}" << K::Refused << "";

    QTest::newRow("downloaded lesson") << lesson << K::LocalFile << lesson;
    QTest::newRow("downloaded lesson as file URL") << "file://" + lesson << K::LocalFile << lesson;
    // The slash is excluded from the encoding so the path keeps its parts, while 视 becomes
    // %E8%A7%86. The placeholder is added outside the encoded part because expand() would not find
    // it with its braces encoded.
    QTest::newRow("downloaded lesson as encoded file URL")
        << "file://{dl}/" + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("视频/第1讲.mp4"), "/"))
        << K::LocalFile << lesson;
    QTest::newRow("a detour that stays inside") << "{dl}/视频/../视频/./第1讲.mp4" << K::LocalFile << lesson;
    QTest::newRow("a link from outside to a lesson") << "{out}/leads-in.mp4" << K::LocalFile << lesson;
    // The two steps up lead from "dl/视频" to the parent of "dl", and out/secret.mp4 does exist
    // there. The refusal is therefore about the place, not about a missing file.
    QTest::newRow("climbing out") << "{dl}/视频/../../out/secret.mp4" << K::Refused << "";
    QTest::newRow("a file elsewhere") << "{out}/secret.mp4" << K::Refused << "";
    // This path begins with the same characters as the download folder, so comparing prefixes
    // without a separator after the folder name would let it through.
    QTest::newRow("a folder named like it") << "{dl}-other/a.mp4" << K::Refused << "";
    QTest::newRow("a link leading out") << "{dl}/视频/leads-out.mp4" << K::Refused << "";
    // Here the file is an ordinary one and a folder on the way to it is the link, so looking at
    // the last part of the path alone would not notice.
    QTest::newRow("through a linked folder") << "{dl}/linked-folder/secret.mp4" << K::Refused << "";
    QTest::newRow("missing") << "{dl}/视频/第2讲.mp4" << K::Refused << "";
    QTest::newRow("the folder itself") << "{dl}" << K::Refused << "";
    QTest::newRow("a folder inside") << "{dl}/视频" << K::Refused << "";
    QTest::newRow("system file") << "/etc/passwd" << K::Refused << "";
}

void TestPlaybackSourceCheck::sources()
{
    QFETCH(QString, source);
    QFETCH(PlaybackSourceCheck::Kind, kind);
    QFETCH(QString, location);
    const PlaybackSourceCheck::Verdict verdict = PlaybackSourceCheck::check(expand(source), m_downloads);
    QCOMPARE(verdict.kind, kind);
    QCOMPARE(verdict.playable(), kind != PlaybackSourceCheck::Kind::Refused);
    QCOMPARE(verdict.isLocal(), kind == PlaybackSourceCheck::Kind::LocalFile);
    QCOMPARE(verdict.location, expand(location));
    // A reason is given exactly when the source is refused.
    QCOMPARE(verdict.reason.isEmpty(), verdict.playable());
    // The reason goes to the log: it never repeats the address.
    QVERIFY(!verdict.reason.contains(QLatin1String("example")));
}

// Uses check() without a folder argument, which has to follow the setting as it stands at each
// call. The same lesson file exists throughout, so only the changed setting can turn its verdict.
void TestPlaybackSourceCheck::theFolderComesFromTheSetting()
{
    const QString lesson = m_downloads + QStringLiteral("/视频/第1讲.mp4");
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_downloads);
    QVERIFY(PlaybackSourceCheck::check(lesson).isLocal());

    // Another folder chosen: what lies in the old one no longer plays.
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_outside);
    QVERIFY(!PlaybackSourceCheck::check(lesson).playable());
    QVERIFY(PlaybackSourceCheck::check(m_outside + QStringLiteral("/secret.mp4")).isLocal());

    // None chosen: the local data folder.
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), QString());
    const QString dataFolder = PATH::Instance().localDataPath();
    // Opening a file for writing creates the file but not its folder, so the folder is made first.
    // The file stays empty, which is enough because the verdict expected here does not depend on
    // media content.
    QVERIFY(QDir().mkpath(dataFolder + QStringLiteral("/视频")));
    QFile file(dataFolder + QStringLiteral("/视频/1.mp4"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(PlaybackSourceCheck::check(file.fileName()).isLocal());
    QVERIFY(!PlaybackSourceCheck::check(lesson).playable());
}

// Covers a folder that is not set and one that does not exist. Every path starts with an empty
// string, so an unresolved folder must not be used as a prefix, or all files would pass. Remote
// addresses do not depend on the folder and still play.
void TestPlaybackSourceCheck::noDownloadFolderRefusesEveryFile()
{
    const QString lesson = m_downloads + QStringLiteral("/视频/第1讲.mp4");
    QVERIFY(!PlaybackSourceCheck::check(lesson, QString()).playable());
    QVERIFY(!PlaybackSourceCheck::check(lesson, m_env->filePath(QStringLiteral("gone"))).playable());
    QVERIFY(PlaybackSourceCheck::check(QStringLiteral("https://cdn.example.test/1.mp4"), QString()).playable());
}

QTEST_GUILESS_MAIN(TestPlaybackSourceCheck)
#include "tst_playbacksourcecheck.moc"
