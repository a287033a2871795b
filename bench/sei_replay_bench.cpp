// A recorded lesson's red envelope from the stream to the screen.
//
// BM_SeiToEnvelopeShown: one SEI text "START_SEND_COIN" as the engine hands it
// on (posted to the GUI thread, then seiObtained), through the relay the
// facade wires to the engine: read once, the study type and the open-envelope
// list checked, the envelope id set and the three-split window's envelope
// shown; against a bare queued signal carrying the same text to a slot that
// parses it, checks the id and shows the same kind of widget. Goal: ratio at
// most 1.5.
//
// Both paths run in every iteration, each a batch of shows with a hide after
// each (the same call on both sides), ending when a marker posted after the
// batch reached the GUI thread. The counters are nanoseconds per envelope
// shown and their ratio.

#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "interactionmanager.h"
#include "managerwindow.h"
#include "noninteractivemanager.h"
#include "redenvelopewidget.h"
#include "rtcmanager.h"
#include "soundplayer.h"
#include "tempappenvironment.h"
#include "videoenginemanager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMainWindow>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 200;
const QSize kScreen(1920, 1080);
const QString kEnvelopeId = QStringLiteral("replay-envelope-1");
const QString kSei = QStringLiteral(R"({"type":"START_SEND_COIN","data":{"id":"replay-envelope-1"}})");

double g_relayNs = 0;
double g_bareNs = 0;

// A bare signal that carries one SEI text.
class BareEmitter : public QObject
{
    Q_OBJECT
signals:
    void seiText(const QString &text);
};

// What the bare side does with a text: read it and show the envelope when
// its id is one the student may open.
class BareReceiver : public QObject
{
public:
    explicit BareReceiver(QWidget *window) : envelope(new RedEnvelopeWidget(window, 10, QString())) {}

    void onSei(const QString &text)
    {
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        if (object.value(QLatin1String("type")).toString() != QLatin1String("START_SEND_COIN"))
            return;
        const QString id = object.value(QLatin1String("data")).toObject().value(QLatin1String("id")).toString();
        if (open.contains(id))
            envelope->show();
    }

    QStringList open{kEnvelopeId};
    RedEnvelopeWidget *envelope;
};

double nanosSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - from).count();
}

// Posts a batch (each show followed by the same hide), then a marker, and
// runs the GUI loop until the marker arrives.
template <typename Show>
double runBatch(QObject *context, const Show &show, RedEnvelopeWidget *const *envelope, int *shown)
{
    QEventLoop loop;
    const auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
        show();
        QMetaObject::invokeMethod(context, [envelope, shown] {
            if (*envelope && (*envelope)->isVisible()) {
                ++*shown;
                (*envelope)->hide();
            }
        }, Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(context, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    loop.exec();
    return nanosSince(start);
}

void BM_SeiToEnvelopeShown(benchmark::State &state)
{
    TempAppEnvironment env;
    QMainWindow mainWindow;
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), kScreen));
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    RtcManager::getInstance()->getInteractionManager()->setRedEnvelopeList({kEnvelopeId});

    NoninteractiveManager *facade = NoninteractiveManager::getInstance();
    auto *window = new ThreeSplitScreenPlaybackWidget(&mainWindow, QStringLiteral("about:blank"));
    window->setPlaybackHost(facade);
    facade->setThreeSplitScreenPlaybackWidget(window);
    window->show();
    QWidget bareWindow;
    bareWindow.setFixedSize(kScreen);
    bareWindow.show();
    BareEmitter bare;
    BareReceiver receiver(&bareWindow);
    QObject::connect(&bare, &BareEmitter::seiText, &receiver, [&receiver](const QString &text) { receiver.onSei(text); },
                     Qt::QueuedConnection);

    VideoEngineManager *engine = VideoEngineManager::getInstance();
    // The player posts each report to the GUI thread and emits it there; the engine re-emits it.
    const auto fromEngine = [engine] {
        QMetaObject::invokeMethod(engine, [engine] { emit engine->seiObtained(kSei); }, Qt::QueuedConnection);
    };
    const auto fromBare = [&bare] { emit bare.seiText(kSei); };

    RedEnvelopeWidget *relayEnvelope = nullptr;
    int relayShown = 0;
    int bareShown = 0;
    // The first show of each makes and lays out its widget: not measured.
    fromEngine();
    fromBare();
    QCoreApplication::processEvents();
    relayEnvelope = window->redEnvelopeWidget();
    if (!relayEnvelope || !relayEnvelope->isVisible() || !receiver.envelope->isVisible()) {
        state.SkipWithError("the envelope did not show");
        return;
    }
    relayEnvelope->hide();
    receiver.envelope->hide();

    double relayNs = 0;
    double bareNs = 0;
    for (auto _ : state) {
        relayNs += runBatch(window, fromEngine, &relayEnvelope, &relayShown);
        bareNs += runBatch(&bareWindow, fromBare, &receiver.envelope, &bareShown);
    }
    const double shows = double(state.iterations()) * kBatch;
    if (relayShown != int(shows) || bareShown != int(shows)) {
        state.SkipWithError("not every text showed the envelope");
        return;
    }
    g_relayNs = relayNs / shows;
    g_bareNs = bareNs / shows;
    state.counters["relay_ns"] = g_relayNs;
    state.counters["bare_queued_ns"] = g_bareNs;
    state.counters["ratio"] = relayNs / bareNs;
    NoninteractiveManager::freeSingleton();
    VideoEngineManager::freeSingleton();
    ClassroomScreen::setGeometryForTest(QRect());
}
BENCHMARK(BM_SeiToEnvelopeShown)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bareNs > 0)
        std::printf("SEI to envelope shown: relay %.0f ns, bare queued signal %.0f ns, ratio %.3f (goal <= 1.5)\n",
                    g_relayNs, g_bareNs, g_relayNs / g_bareNs);
    return 0;
}

#include "sei_replay_bench.moc"
