// A second-screen lesson's texts as the course page hands them over, into
// both second-screen windows: the lesson text and the live text each given to
// the live window's and the playback window's loading, in both places; and the
// same texts as a host hands them to the standalone players. The texts are
// whatever the page or the host sent. Whatever came, a live window starts only
// on a lesson whose lesson id is a whole number (the client's: one that is
// there) and whose first line (where that window's live info holds its lines)
// is rtmp or an http(s) address the play check admits, a refused start leaves
// nothing playing, and the playback windows play nothing the play check refuses.
//
// An input: the lesson text, a zero byte, the live text.

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "chatcefview.h"
#include "dualpaneliveplayer.h"
#include "dualpane.h"
#include "dualpaneplaybackplayer.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "playermanager.h"
#include "rewindo.h"
#include "testmedia.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>

namespace {

// A file the play check refuses (outside any download folder): the playback
// window reads the texts and never reaches a video.
const char kRefusedVideo[] = "/nonexistent/second-screen/clip.mp4";

struct Players
{
    QMainWindow mainWindow;
    ModalBoxRecorder boxes{QMessageBox::Ok};
    Rewindo rewindo;
    Dualpane dualpane;
};

// Kept until the process ends, as the client keeps its windows.
Players *g_players = nullptr;

VLCPlayer *player()
{
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

// What a live window may start on: a lesson object of a whole lesson id
// (standalone: or none), a live object whose first line names an address it
// may play.
bool liveMayStart(const QByteArray &lesson, const QByteArray &live, bool standalone = false)
{
    // The window reads the texts as the page's strings: bytes that are no UTF-8 are replaced first.
    const QJsonDocument lessonDocument = QJsonDocument::fromJson(QString::fromUtf8(lesson).toUtf8());
    const QJsonDocument liveDocument = QJsonDocument::fromJson(QString::fromUtf8(live).toUtf8());
    if (!lessonDocument.isObject() || !liveDocument.isObject())
        return false;
    const QJsonValue id = lessonDocument.object().value(QStringLiteral("lessonId"));
    if (!id.isDouble() && !id.isString() && !(standalone && (id.isUndefined() || id.isNull())))
        return false;
    const QString outer = standalone ? QStringLiteral("pullConfs") : QStringLiteral("conf");
    const QString inner = standalone ? QStringLiteral("conf") : QStringLiteral("pullConfs");
    const QJsonArray lines = liveDocument.object().value(outer).toObject().value(inner).toArray();
    QString location;
    return !lines.isEmpty()
           && DualpaneLivePlayer::liveLineLocation(lines.first().toObject().value(QStringLiteral("rtmpUrl")).toString(),
                                                   &location);
}

void checkLive(const QByteArray &lesson, const QByteArray &live)
{
    DualpaneLivePlayer *window = PlayerManager::Instance().getDualpaneLivePlayer();
    const int boxesBefore = g_players->boxes.count();
    const bool started =
        window->initConfig(QString::fromUtf8(lesson), QStringLiteral("about:blank"), QString::fromUtf8(live));
    FUZZ_CHECK(!started || liveMayStart(lesson, live), "the live window started on a lesson it may not play");
    FUZZ_CHECK(started || !player()->IsOpen(), "a refused live lesson left the player open");
    FUZZ_CHECK(g_players->boxes.count() - boxesBefore <= 1, "more than one box for one lesson");
    FUZZ_CHECK(window->currentLine() == 0, "a lesson did not start on its first line");
    window->stopPlay();
}

void checkPlayback(const QByteArray &lesson, bool local)
{
    DualpanePlayBackPlayer *window = PlayerManager::Instance().getDualpaneLivePlayerPlayback();
    const bool started = window->initConfig(QString::fromUtf8(lesson), QString::fromLatin1(kRefusedVideo), local);
    FUZZ_CHECK(!started, "the playback window played a file the play check refuses");
    FUZZ_CHECK(!player()->IsOpen(), "the playback window left the player open");
}

void checkStandaloneLive(const QByteArray &lesson, const QByteArray &live)
{
    Dualpane &window = g_players->dualpane;
    const bool started =
        window.initConfig(QString::fromUtf8(lesson), QStringLiteral("about:blank"), QString::fromUtf8(live));
    FUZZ_CHECK(!started || liveMayStart(lesson, live, true), "the standalone live window started on a lesson it may not play");
    FUZZ_CHECK(started || !window.player()->IsOpen(), "a refused live lesson left the standalone player open");
    FUZZ_CHECK(window.currentLine() == 0, "a standalone lesson did not start on its first line");
    window.stopPlay();
}

void checkStandaloneRecorded(const QByteArray &lesson, bool local)
{
    Rewindo &window = g_players->rewindo;
    const bool started = window.initConfig(QString::fromUtf8(lesson), QString::fromLatin1(kRefusedVideo), local);
    FUZZ_CHECK(!started, "the recorded-lesson window played a file the play check refuses");
    FUZZ_CHECK(!window.player()->IsOpen(), "the recorded-lesson window left its player open");
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::WebViews);
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    g_players = new Players;
    ManagerWindow::Instance().setMainWindow(&g_players->mainWindow);
    // The chat view a started lesson shows is made once, with the browser engine
    // started, before the inputs: no input pays for the engine's start.
    ChatCefView *chat = PlayerManager::Instance().getDualpaneLivePlayer()->getCefView();
    chat->navigateToUrl(QStringLiteral("about:blank"));
    QElapsedTimer started;
    started.start();
    while (chat->getCefLoadHttpStatusCode() != 200 && started.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    PlayerManager::Instance().getDualpaneLivePlayerPlayback();
    // The player loads a scheme's modules the first time it opens one (the TLS
    // library for https): once here, so no input pays for it.
    for (const char *warm : {"http://127.0.0.1:1/warm", "https://127.0.0.1:1/warm", "rtmp://127.0.0.1:1/warm"}) {
        if (player()->Init(QString::fromLatin1(warm), false) == 0)
            player()->Play(0);
        QElapsedTimer opening;
        opening.start();
        while (opening.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        player()->Stop();
    }
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const QByteArray lesson = input.takeUntil('\0');
    const QByteArray live = input.takeRest();
    g_players->boxes.clear();

    checkLive(lesson, live);
    checkLive(live, lesson);
    checkPlayback(lesson, false);
    checkPlayback(live, true);
    checkStandaloneLive(lesson, live);
    checkStandaloneRecorded(lesson, true);
    checkStandaloneRecorded(live, false);
    FuzzApp::settle();
    return 0;
}
