// The three-split classrooms' pop-ups over the lesson (the question cards and
// their results, praise, red envelopes and the invitation through the kit's
// ClassroomPopups; the network toast and the classroom test) and their
// messages to the chat page.
#include "threesplitclassroom.h"

#include "appproperties.h"
#include "classroomtest.h"
#include "managerwindow.h"
#include "pageview.h"
#include "toast.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

// Shows the lesson's pop-ups and sends the chat page its messages. Cards, praise, red envelopes
// and the invitation go straight on to m_popups, so createPopups must have run first. The network
// toast and the classroom test are handled here: m_networkToastPending lets one toast through
// until it is set again, and m_classroomTestView is made for the first test and then reused.
// Messages are built as events by pageEvent or PageView::pageMessage and leave through
// deliverToChat, which picks the call that fits the kind of chat view.
const int kToastKind = 20;

} // namespace

QCefEvent ThreeSplitClassroom::pageEvent(const QString &name, const QJsonObject &body, bool withMessage)
{
    QCefEvent event(name);
    event.setIntProperty(QStringLiteral("code"), 200);
    if (withMessage)
        event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
    // The body travels as text, not as an object, so the page has to parse it. An empty object
    // arrives as the two characters {}.
    event.setStringProperty(QStringLiteral("body"),
                            QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    return event;
}

void ThreeSplitClassroom::showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode)
{
    m_popups->showChoiceDialog(options, answers, mode);
}

void ThreeSplitClassroom::showChoiceDialogPlus(QStringList &options, QStringList &answers)
{
    m_popups->showChoiceDialogPlus(options, answers);
}

void ThreeSplitClassroom::showJudgeDialog(QStringList &answers)
{
    m_popups->showJudgeDialog(answers);
}

void ThreeSplitClassroom::showWhetherDialog(QStringList &)
{
    // The card takes no answer list, so the one passed in is left unread and unchanged.
    m_popups->showWhetherDialog();
}

void ThreeSplitClassroom::showCorrectDialog()
{
    m_popups->showCorrectDialog();
}

void ThreeSplitClassroom::showMistakeDialog()
{
    m_popups->showMistakeDialog();
}

QString ThreeSplitClassroom::stopAnswerLabel()
{
    return ClassroomPopups::stopAnswerLabel();
}

void ThreeSplitClassroom::showStopAnswerDialog()
{
    m_popups->showStopAnswerDialog();
}

void ThreeSplitClassroom::hideDialogs()
{
    m_popups->hideDialogs();
}

void ThreeSplitClassroom::hideResultWidget()
{
    m_popups->hideResults();
}

void ThreeSplitClassroom::hideWidgets()
{
    m_popups->hideWidgets();
}

void ThreeSplitClassroom::showPraiseWidget()
{
    m_popups->showPraiseWidget();
}

void ThreeSplitClassroom::showRedEnvelopeWidget(int seconds)
{
    m_popups->showRedEnvelopeWidget(seconds);
}

void ThreeSplitClassroom::showRedEnvelopeRainWidget(int count)
{
    m_popups->showRedEnvelopeRainWidget(count);
}

void ThreeSplitClassroom::showInteractiveInvitedDialog(SpeakMode mode, int mediaKind, int seconds)
{
    m_popups->showInteractiveInvitedDialog(mode, mediaKind, seconds);
}

void ThreeSplitClassroom::hideInteractiveInvitedDialog()
{
    m_popups->hideInteractiveInvitedDialog();
}

void ThreeSplitClassroom::showRTCNetworkToast()
{
    if (!m_networkToastPending)
        return;
    // Cleared so that repeated reports of a poor network give a single toast. The live window sets
    // the flag again in showForClass, once for each class shown.
    m_networkToastPending = false;
    Toast::showToast(kToastKind, QStringLiteral("音视频网络不佳"), this);
}

QString ThreeSplitClassroom::classroomQuery(bool forGame, const ClassProgram &program)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("liveRoomId"), AppProperties::liveRoomId.get());
    query.addQueryItem(QStringLiteral("subClassId"), AppProperties::subClassId.get());
    // Numbers as the class holds them; a missing or unreadable one is 0.
    query.addQueryItem(QStringLiteral("lessonId"), QString::number(program.lessonId().toLongLong()));
    query.addQueryItem(QStringLiteral("goodsId"), QString::number(program.productId().toLongLong()));
    query.addQueryItem(QStringLiteral("videoType"), QStringLiteral("live"));
    // Only the game's query names the platform; showClassroomTest passes false and goes without
    // it.
    if (forGame)
        query.addQueryItem(QStringLiteral("os"), QStringLiteral("pc"));
    // Full encoding keeps the result plain ASCII, with a space sent as %20, so it can be appended
    // to an address as it is.
    return query.toString(QUrl::FullyEncoded);
}

void ThreeSplitClassroom::showClassroomTest(const QString &test)
{
    if (!m_classroomTestView) {
        // The view gets the courseware area's rectangle at this moment, so the area must have its
        // size before the first test. Registration with ManagerWindow happens once, together with
        // creation.
        m_classroomTestView = new ClassroomTest(m_coursewareArea, m_coursewareArea->rect());
        ManagerWindow::Instance().pushCefViewPtr(m_classroomTestView->getCefViewPtr(),
                                                 classroomTestViewName());
    }
    m_classroomTestView->showTesting(test, classroomQuery(false, *m_program));
    m_classroomTest = test;
    m_classroomTestShown = true;
}

void ThreeSplitClassroom::hideClassroomTest()
{
    if (m_classroomTestView)
        m_classroomTestView->hideTesting();
    // Cleared even when no test view was ever made. The view itself is kept for the next test, and
    // m_classroomTest keeps its last value.
    m_classroomTestShown = false;
}

void ThreeSplitClassroom::endClassroomTest()
{
    // Ending the test only tells the chat page; the test view stays as it is until
    // hideClassroomTest is called.
    deliverToChat(pageEvent(QStringLiteral("EXIT_ROOM"), QJsonObject(), true));
}

void ThreeSplitClassroom::deliverToChat(const QCefEvent &event)
{
    // The cast gives null both for a missing view and for one of another type, so the second test
    // tells these apart: a PageView gets a direct script call, another view a broadcast.
    if (auto *page = qobject_cast<PageView *>(m_chatCefView.data()))
        page->InvokeJs(event);
    else if (m_chatCefView)
        m_chatCefView->broadcastEvent(QStringLiteral("receiveMessage"), event);
    // Emitted whichever way was taken, and also when there is no chat view, so listeners see each
    // message.
    emit sigChatEvent(QStringLiteral("receiveMessage"), event);
}

void ThreeSplitClassroom::refreshGoldList()
{
    // Undefined marks a message that has no value to carry, which is different from sending 0.
    deliverToChat(PageView::pageMessage(QStringLiteral("UPDATE_TOTAL_RANK"), QJsonValue::Undefined));
}

void ThreeSplitClassroom::banned()
{
    // The value runs against the message's name: 0 goes out for a ban, and removeBanned sends 1 to
    // lift it.
    deliverToChat(PageView::pageMessage(QStringLiteral("SET_IS_DISABLED_CHAT"), 0));
}

void ThreeSplitClassroom::removeBanned()
{
    deliverToChat(PageView::pageMessage(QStringLiteral("SET_IS_DISABLED_CHAT"), 1));
}
