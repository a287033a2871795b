// A course-page command as the frame's host hands it over: a command name (one
// of the frame's vocabulary, or another) with whatever text the page sent,
// into the course entry of an initialised controller. The URL table points
// nowhere, so a live entry fails before a byte leaves the machine; a recorded
// lesson's video passes the play check only as an http(s) address (no
// download folder is set). Whatever came, the map is freed once, nothing
// faults, and each input ends with the lesson closed.
//
// An input: one byte choosing the command name, then the command's text.

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "controller.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "testmedia.h"
#include "videoenginemanager.h"

#include <QMainWindow>
#include <QSharedPointer>

namespace {

const char *const kTypes[] = {
    "SWITCH_LINE",
    "MYCOURSE.lookLiveVideo3",
    "MYCOURSE.lookWholeBodyLive",
    "MYCOURSE.lookPlayBack3",
    "MYCOURSE.lookPlayBack3Mark",
    "MYCOURSE.lookWholeBodyPlayback",
    "MYCOURSE.lookWholeBodyPlaybackMark",
    "MYCOURSE.lookElsewhere",
};

struct Probe
{
};

struct Frame
{
    QMainWindow mainWindow;
    ModalBoxRecorder boxes{QMessageBox::Ok};
};

// Kept until the process ends, as a host keeps its controller.
Frame *g_frame = nullptr;

} // namespace

Q_DECLARE_METATYPE(QSharedPointer<Probe>)

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Widgets);
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    g_frame = new Frame;
    ManagerWindow::Instance().setMainWindow(&g_frame->mainWindow);
    Controller::getInstance()->init();
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const char *type = kTypes[input.takeChoice(int(sizeof kTypes / sizeof kTypes[0]))];
    const QByteArray text = input.takeRest();

    QSharedPointer<Probe> probe(new Probe);
    QWeakPointer<Probe> weak = probe;
    auto *event = new QMap<QString, QVariant>{{QStringLiteral("type"), QString::fromLatin1(type)},
                                              {QStringLiteral("jsonBytes"), text},
                                              {QStringLiteral("probe"), QVariant::fromValue(probe)}};
    probe.reset();
    Controller *controller = Controller::getInstance();
    controller->onDispatchJsEvent(event);
    FUZZ_CHECK(weak.isNull(), "the command's map was not freed");

    // The lesson closes, so the next input opens its own.
    VideoEngineManager::getInstance()->stop();
    controller->hideThreeSplitScreenPlaybackWidget();
    controller->hideWholeBodyScreenPlaybackWidget();
    FuzzApp::settle();
    return 0;
}
