// The SEI texts of a recorded lesson as the player hands them on, through the
// relay as the facade wires it to the engine, into a three-split playback
// window: questions, classroom tests and red envelopes replayed. The text is
// whatever the stream carried. Whatever came, only a three-split playback
// replays anything, a red envelope opens only when its id is one the student
// may still open, and a question card shows only in a three-split playback.
//
// An input: a study-type byte, an envelope-list byte, a repeat byte (the text
// is taken up to 2^n times over, for texts of any size), then the text.

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "appproperties.h"
#include "classmanager.h"
#include "interactionmanager.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "noninteractivemanager.h"
#include "rtcmanager.h"
#include "videoenginemanager.h"
#include "vlceventmanager.h"

#include <QMainWindow>

namespace {

constexpr int kStudyTypes[] = {5, 7, 1, 0, 4, 3};
constexpr int kMaxRepeatShift = 14;
constexpr int kMaxTextBytes = 2 * 1024 * 1024;
const char kUntouched[] = "untouched";

struct Playback
{
    QMainWindow mainWindow;
    ModalBoxRecorder boxes{QMessageBox::Ok};
    ThreeSplitScreenPlaybackWidget *window = nullptr;
};

// Kept until the process ends, as the client keeps its windows.
Playback *g_playback = nullptr;

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::WebViews);
    g_playback = new Playback;
    ManagerWindow::Instance().setMainWindow(&g_playback->mainWindow);
    NoninteractiveManager *facade = NoninteractiveManager::getInstance();
    g_playback->window = new ThreeSplitScreenPlaybackWidget(&g_playback->mainWindow, QStringLiteral("about:blank"));
    g_playback->window->setPlaybackHost(facade);
    facade->setThreeSplitScreenPlaybackWidget(g_playback->window);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int studyType = kStudyTypes[input.takeChoice(int(sizeof kStudyTypes / sizeof kStudyTypes[0]))];
    const int envelopes = input.takeChoice(3);
    const int shift = input.takeChoice(kMaxRepeatShift + 1);
    QByteArray bytes = input.takeRest();
    for (int i = 0; i < shift && !bytes.isEmpty() && bytes.size() * 2 <= kMaxTextBytes; ++i)
        bytes += bytes;
    const QString text = QString::fromUtf8(bytes);

    QStringList open;
    if (envelopes >= 1)
        open << QStringLiteral("e-1");
    if (envelopes == 2)
        open << QStringLiteral("42") << QString();
    ClassManager::getInstance()->setStudyType(StudyType(studyType));
    interaction()->setRedEnvelopeList(open);
    interaction()->setLastProblemId(QString());
    AppProperties::problemId.set(QString::fromLatin1(kUntouched));
    AppProperties::redEnvelopeId.set(QString::fromLatin1(kUntouched));
    g_playback->boxes.clear();

    emit VideoEngineManager::getInstance()->seiObtained(text);
    FuzzApp::settle();

    const bool threeSplit = studyType == 5 || studyType == 7;
    const VlcEventManager::SeiMessage message = VlcEventManager::readSei(text);
    const QString problemId = AppProperties::problemId.get();
    const QString envelopeId = AppProperties::redEnvelopeId.get();
    FUZZ_CHECK(threeSplit || problemId == QLatin1String(kUntouched), "a question replayed outside three-split playback");
    FUZZ_CHECK(message.kind != VlcEventManager::SeiMessage::None || problemId == QLatin1String(kUntouched),
               "a text that is no message replayed a question");
    FUZZ_CHECK(envelopeId == QLatin1String(kUntouched) || (threeSplit && open.contains(envelopeId) && !envelopeId.isEmpty()),
               "a red envelope opened that the student may not open");
    FUZZ_CHECK(studyType == 5 || g_playback->boxes.count() == 0, "a question card outside study type 5");

    g_playback->window->hideClassroomTest();
    g_playback->window->hideRedEnvelopeWidget();
    g_playback->window->hideQuestionCardsWidget();
    FuzzApp::settle();
    return 0;
}
