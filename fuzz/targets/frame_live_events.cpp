// The frame's live class as the engines and the class's chat page reach it:
// a vendor event map (a type of the frame's tables, of the client's, or none,
// with fields read from the input) into either path of the controller's
// dispatch, or a classroom command of the chat page into the host's commands,
// in a class of any layout. No room is entered and the URL table points
// nowhere, so nothing leaves the machine. Whatever came, each map is freed
// once and nothing faults; a forced log-out's box is answered and the class
// opens again for the next input.
//
// An input: one byte choosing the road (Agora, Tencent, the chat page), one
// the layout, one the name; then the fields as a JSON object, a newline, and
// the "jsonBytes" (or the command's parameter text).

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "classeventdispatch.h"
#include "classmanager.h"
#include "controller.h"
#include "hostcommands.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "testmedia.h"
#include "webquery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QSharedPointer>

namespace {

// The names the input chooses from: every row of both programs' tables (from
// the kit's one table), a few that no table holds, and the chat page's commands.
const QStringList &names()
{
    static const QStringList all = [] {
        QStringList list;
        for (const ClassProgram *program : {&ClassProgram::frame(), &ClassProgram::client()}) {
            for (ClassEventDispatch::Path path : {ClassEventDispatch::Path::Agora, ClassEventDispatch::Path::Tencent}) {
                for (const ClassEventDispatch::Row *row : ClassEventDispatch::table(*program, path)) {
                    if (!list.contains(QLatin1String(row->type)))
                        list << QLatin1String(row->type);
                }
            }
        }
        list << QString() << QStringLiteral("somethingElse") << QStringLiteral("PROBLEM_START")
             << QStringLiteral("PROBLEM_END") << QStringLiteral("REWARD.REDPACKET") << QStringLiteral("REWARD.CLOSEREDPACKET")
             << QStringLiteral("CHATVIEW.PRAISE") << QStringLiteral("COMMAND_MESSAGE");
        return list;
    }();
    return all;
}

const LiveMode kLayouts[] = {LiveModeThreeSplitStrip, LiveModeThreeSplitInteraction, LiveModeWholeBody, LiveModeNone};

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

void openClass(LiveMode mode)
{
    ClassManager::getInstance()->setLiveMode(mode);
    Controller *controller = Controller::getInstance();
    if (mode == LiveModeWholeBody)
        controller->showWholeBodyScreenWidget();
    else if (mode != LiveModeNone)
        controller->showThreeSplitWidget(QStringLiteral("about:blank"), mode, QString(), QString());
}

void closeClass()
{
    Controller *controller = Controller::getInstance();
    controller->hideThreeSplitWidget();
    controller->hideWholeBodyScreenWidget();
}

} // namespace

Q_DECLARE_METATYPE(QSharedPointer<Probe>)

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Widgets);
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    g_frame = new Frame;
    ManagerWindow::Instance().setMainWindow(&g_frame->mainWindow);
    Controller::setSignInDelayForTest(3600000);
    Controller::getInstance()->init();
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int road = input.takeChoice(3);
    const LiveMode layout = kLayouts[input.takeChoice(int(sizeof kLayouts / sizeof kLayouts[0]))];
    const QString name = names().at(input.takeChoice(names().size()));
    const QJsonObject fields = QJsonDocument::fromJson(input.takeUntil('\n')).object();
    const QByteArray rest = input.takeRest();
    openClass(layout);
    Controller *controller = Controller::getInstance();

    if (road == 2) {
        // The chat page's query, its parameters the fields' "param" (or the text alone).
        const QJsonArray params =
            fields.contains(QStringLiteral("param")) ? fields.value(QStringLiteral("param")).toArray()
                                                     : QJsonArray{QString::fromUtf8(rest)};
        const QString query = QString::fromUtf8(
            QJsonDocument(QJsonObject{{"funcName", name}, {"param", params}}).toJson(QJsonDocument::Compact));
        QJsonObject reply;
        HostCommands::dispatch(WebQuery::parse(query, QUrl(QStringLiteral("http://chat.example/page/chat.html"))), reply);
        FUZZ_CHECK(reply.contains(QStringLiteral("return")), "a command went unanswered");
    } else {
        QSharedPointer<Probe> probe(new Probe);
        QWeakPointer<Probe> weak = probe;
        auto *event = new QMap<QString, QVariant>(fields.toVariantMap());
        event->insert(QStringLiteral("type"), name);
        event->insert(QStringLiteral("jsonBytes"), rest);
        event->insert(QStringLiteral("probe"), QVariant::fromValue(probe));
        probe.reset();
        if (road == 0)
            controller->processEventAgora(event);
        else
            controller->processEventTencent(event);
        FUZZ_CHECK(weak.isNull(), "the event's map was not freed");
    }

    FuzzApp::settle();
    // Every input opens its own class.
    closeClass();
    FuzzApp::settle();
    return 0;
}
