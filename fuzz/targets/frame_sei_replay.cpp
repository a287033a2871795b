// A recorded lesson's SEI texts as the player hands them on, through the
// frame's relay as the controller wires it to the engine, into the frame's
// three-split playback window, which reads each text itself and starts or
// ends a question through the controller or shows or hides the test page. The
// text is whatever the stream carried. Whatever came, only a three-split
// playback replays anything, a text that reads as no message starts no
// question, a card shows only over the three-split playback window, and no
// red envelope is replayed.
//
// An input: a study-type byte, a repeat byte (the text is taken up to 2^n
// times over, for texts of any size), then the text.

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "appproperties.h"
#include "atrion/threesplitscreenplaybackwidget.h"
#include "classmanager.h"
#include "controller.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "playbacksei.h"
#include "testmedia.h"
#include "videoenginemanager.h"

#include <QMainWindow>

namespace {

constexpr int kStudyTypes[] = {5, 1, 0, 3, 4, 7};
constexpr int kMaxRepeatShift = 14;
constexpr int kMaxTextBytes = 2 * 1024 * 1024;
const char kUntouched[] = "untouched";

struct Playback
{
    QMainWindow mainWindow;
    ModalBoxRecorder boxes{QMessageBox::Ok};
    atrion::ThreeSplitScreenPlaybackWidget *window = nullptr;
};

// Kept until the process ends, as a host keeps its controller and windows.
Playback *g_playback = nullptr;

} // namespace

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::WebViews);
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    g_playback = new Playback;
    ManagerWindow::Instance().setMainWindow(&g_playback->mainWindow);
    Controller *controller = Controller::getInstance();
    controller->init();
    g_playback->window = new atrion::ThreeSplitScreenPlaybackWidget(&g_playback->mainWindow, QStringLiteral("about:blank"));
    controller->setThreeSplitScreenPlaybackWidget(g_playback->window);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int studyType = kStudyTypes[input.takeChoice(int(sizeof kStudyTypes / sizeof kStudyTypes[0]))];
    const int shift = input.takeChoice(kMaxRepeatShift + 1);
    QByteArray bytes = input.takeRest();
    for (int i = 0; i < shift && !bytes.isEmpty() && bytes.size() * 2 <= kMaxTextBytes; ++i)
        bytes += bytes;
    const QString text = QString::fromUtf8(bytes);

    ClassManager::getInstance()->setStudyType(StudyType(studyType));
    AppProperties::problemId.set(QString::fromLatin1(kUntouched));
    AppProperties::redEnvelopeId.set(QString::fromLatin1(kUntouched));
    g_playback->boxes.clear();

    emit VideoEngineManager::getInstance()->seiObtained(text);
    FuzzApp::settle();

    const bool threeSplit = studyType == StudyThreeSplitPlayback;
    const PlaybackSei message = PlaybackSei::read(text, PlaybackSei::Data::Optional);
    const QString problemId = AppProperties::problemId.get();
    FUZZ_CHECK(threeSplit || problemId == QLatin1String(kUntouched), "a question replayed outside three-split playback");
    FUZZ_CHECK(message.kind == PlaybackSei::ProblemStart || problemId == QLatin1String(kUntouched),
               "a text that is no question started one");
    FUZZ_CHECK(AppProperties::redEnvelopeId.get() == QLatin1String(kUntouched), "the frame replayed a red envelope");
    FUZZ_CHECK(threeSplit || g_playback->boxes.count() == 0, "a question card outside three-split playback");
    for (const ShownBox &box : g_playback->boxes.shown())
        FUZZ_CHECK(box.className.startsWith(QLatin1String("atrion::")), "a card that is not the frame's");

    g_playback->window->hideClassroomTest();
    g_playback->window->hideDialogs();
    Controller::getInstance()->endAnswerProblem();
    FuzzApp::settle();
    return 0;
}
