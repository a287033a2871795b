// The three-split classrooms' pop-ups over the lesson (question cards and
// their results, praise, red envelopes, the invitation, the network toast and
// the classroom test) and their messages to the chat page.
#include "threesplitclassroom.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "cefview.h"
#include "choicequestiondialogplus.h"
#include "classroomscreen.h"
#include "classroomtest.h"
#include "configuremanager.h"
#include "correctdialog.h"
#include "goldawardwidget.h"
#include "interactiveinviteddialog.h"
#include "judgedialog.h"
#include "managerwindow.h"
#include "mistakedialog.h"
#include "pageview.h"
#include "praisedialog.h"
#include "questioncards.h"
#include "redenveloperainwidget.h"
#include "redenvelopewidget.h"
#include "classkitlogging.h"
#include "stopanswerdialog.h"
#include "studymanager.h"
#include "systemmonitoringwidget.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "toast.h"
#include "transparencywidget.h"
#include "whethercarddialog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

const int kToastKind = 20;

void hideIfVisible(QWidget *widget)
{
    if (widget && widget->isVisible())
        widget->hide();
}

} // namespace

QCefEvent ThreeSplitClassroom::pageEvent(const QString &name, const QJsonObject &body, bool withMessage)
{
    QCefEvent event(name);
    event.setIntProperty(QStringLiteral("code"), 200);
    if (withMessage)
        event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
    event.setStringProperty(QStringLiteral("body"),
                            QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    return event;
}

int ThreeSplitClassroom::runCard(QDialog *card)
{
    card->move(QuestionCards::position(ClassroomScreen::geometry(), card->size()));
    // The card posts the student's answer itself; the stop-answer may delete
    // it while it waits, so nothing of it is read afterwards.
    return QuestionCards::run(card);
}

void ThreeSplitClassroom::afterCard(int result, const QString &mistakeText)
{
    if (result == 1) {
        const int coins = StudyManager::getInstance()->getAcquireCoin();
        if (coins > 0) {
            auto *award = new GoldAwardWidget(this, GoldAwardWidget::RightAnswer, coins);
            award->setAttribute(Qt::WA_DeleteOnClose);
            award->show();
        } else {
            m_correctDialog->show();
        }
        return;
    }
    // Unanswered, the stop-answer pop-up tells the right answer instead.
    if (!AppProperties::respondence.get())
        return;
    if (!mistakeText.isNull())
        m_mistakeDialog->setAnswer(mistakeText);
    m_mistakeDialog->show();
}

void ThreeSplitClassroom::showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode)
{
    hideDialogs();
    QuestionCards::letGoIfRunning(m_choiceDialog);
    if (!m_choiceDialog)
        m_choiceDialog = new ChoiceQuestionDialog(this);
    ChoiceQuestionDialog *card = m_choiceDialog;
    card->setProperty("result", answers);
    card->setStage(ConfigureManager::Instance().getStage());
    card->setOptionCount(options.size());
    card->setOptions(options);
    card->setChoiceMode(mode);
    const int result = runCard(card);
    afterCard(result, answers.join(QString()));
}

void ThreeSplitClassroom::showChoiceDialogPlus(QStringList &options, QStringList &answers)
{
    hideDialogs();
    QuestionCards::letGoIfRunning(m_choiceDialogPlus);
    if (!m_choiceDialogPlus)
        m_choiceDialogPlus = new ChoiceQuestionDialogPlus(this, options.size(), options);
    const QPointer<ChoiceQuestionDialogPlus> card = m_choiceDialogPlus;
    card->setProperty("result", answers);
    card->setStage(ConfigureManager::Instance().getStage());
    const int result = runCard(card);
    afterCard(result, answers.join(QString()));
    // One card per question; a card that a later question took over stays.
    if (card && m_choiceDialogPlus == card) {
        delete card.data();
        m_choiceDialogPlus = nullptr;
    }
}

void ThreeSplitClassroom::showJudgeDialog(QStringList &answers)
{
    hideDialogs();
    QuestionCards::letGoIfRunning(m_judgeDialog);
    if (!m_judgeDialog)
        m_judgeDialog = new JudgeDialog(this);
    JudgeDialog *card = m_judgeDialog;
    card->setProperty("result", answers);
    card->setStage(ConfigureManager::Instance().getStage());
    const int result = runCard(card);
    afterCard(result, QuestionCards::judgeWord(answers.value(0)));
}

void ThreeSplitClassroom::showWhetherDialog(QStringList &)
{
    hideDialogs();
    QuestionCards::letGoIfRunning(m_whetherDialog);
    if (!m_whetherDialog)
        m_whetherDialog = new WhetherCardDialog(this);
    WhetherCardDialog *card = m_whetherDialog;
    card->setStage(ConfigureManager::Instance().getStage());
    runCard(card);
}

void ThreeSplitClassroom::showCorrectDialog()
{
    m_correctDialog->show();
}

void ThreeSplitClassroom::showMistakeDialog()
{
    m_mistakeDialog->show();
}

QString ThreeSplitClassroom::stopAnswerLabel()
{
    const QString joined = AppProperties::correct.get().join(QString());
    QString answer = joined;
    if (AppProperties::problemType.get() == QLatin1String("2")) {
        const QString word = QuestionCards::judgeWord(joined);
        if (!word.isNull())
            answer = word;
    }
    return QStringLiteral("%1:%2").arg(QStringLiteral("正确答案"), answer);
}

void ThreeSplitClassroom::showStopAnswerDialog()
{
    // A card still waiting is closed by its deletion; its show operation
    // goes on without it.
    delete m_choiceDialog.data();
    delete m_choiceDialogPlus.data();
    delete m_judgeDialog.data();
    if (m_whetherDialog && m_whetherDialog->isVisible()) {
        Toast::showToast(kToastKind, QStringLiteral("老师已结束投票活动"), nullptr);
        delete m_whetherDialog.data();
        return;
    }
    if (AppProperties::respondence.get())
        return;
    m_stopAnswerDialog->show();
    m_stopAnswerDialog->setLabelAnswerText(stopAnswerLabel());
}

void ThreeSplitClassroom::hideDialogs()
{
    hideIfVisible(m_choiceDialog);
    hideIfVisible(m_choiceDialogPlus);
    hideIfVisible(m_judgeDialog);
    hideIfVisible(m_whetherDialog);
    hideResultWidget();
}

void ThreeSplitClassroom::hideResultWidget()
{
    hideIfVisible(m_correctDialog);
    hideIfVisible(m_mistakeDialog);
    hideIfVisible(m_stopAnswerDialog);
}

void ThreeSplitClassroom::hideWidgets()
{
    if (m_systemMonitor)
        m_systemMonitor->hide();
    hideIfVisible(m_transparencyWidget);
    m_titleBar->hide();
    m_toolBar->hide();
}

void ThreeSplitClassroom::showPraiseWidget()
{
    m_praiseDialog->show();
}

void ThreeSplitClassroom::showRedEnvelopeWidget(int seconds)
{
    // One widget per envelope, freed when it closes (drawn or run out).
    auto *envelope = new RedEnvelopeWidget(this, seconds, QString());
    envelope->setAttribute(Qt::WA_DeleteOnClose);
    envelope->show();
}

void ThreeSplitClassroom::showRedEnvelopeRainWidget(int count)
{
    // Deletes itself when it closes.
    auto *rain = new RedEnvelopeRainWidget(this, count);
    rain->show();
}

void ThreeSplitClassroom::showInteractiveInvitedDialog(SpeakMode mode, int mediaKind, int seconds)
{
    m_invitedDialog->invite(mode, mediaKind, seconds);
}

void ThreeSplitClassroom::hideInteractiveInvitedDialog()
{
    // Hidden without an answer, the invitation stops counting and sends nothing.
    m_invitedDialog->hide();
}

void ThreeSplitClassroom::showRTCNetworkToast()
{
    if (!m_networkToastPending)
        return;
    m_networkToastPending = false;
    Toast::showToast(kToastKind, QStringLiteral("音视频网络不佳"), this);
}

QString ThreeSplitClassroom::classroomQuery(bool forGame)
{
    const ClassInfo &info = AppDataManager::getInstance()->getClassInfo();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("liveRoomId"), AppProperties::liveRoomId.get());
    query.addQueryItem(QStringLiteral("subClassId"), AppProperties::subClassId.get());
    query.addQueryItem(QStringLiteral("lessonId"), QString::number(info.lessonId));
    query.addQueryItem(QStringLiteral("goodsId"), QString::number(info.productId));
    query.addQueryItem(QStringLiteral("videoType"), QStringLiteral("live"));
    if (forGame)
        query.addQueryItem(QStringLiteral("os"), QStringLiteral("pc"));
    return query.toString(QUrl::FullyEncoded);
}

void ThreeSplitClassroom::showClassroomTest(const QString &test)
{
    if (!m_classroomTestView) {
        m_classroomTestView = new ClassroomTest(m_coursewareArea, m_coursewareArea->rect());
        ManagerWindow::Instance().pushCefViewPtr(m_classroomTestView->getCefViewPtr(),
                                                 classroomTestViewName());
    }
    m_classroomTestView->showTesting(test, classroomQuery(false));
    m_classroomTest = test;
    m_classroomTestShown = true;
}

void ThreeSplitClassroom::hideClassroomTest()
{
    if (m_classroomTestView)
        m_classroomTestView->hideTesting();
    m_classroomTestShown = false;
}

void ThreeSplitClassroom::endClassroomTest()
{
    deliverToChat(pageEvent(QStringLiteral("EXIT_ROOM"), QJsonObject(), true));
}

void ThreeSplitClassroom::deliverToChat(const QCefEvent &event)
{
    if (auto *page = qobject_cast<PageView *>(m_chatCefView.data()))
        page->InvokeJs(event);
    else if (m_chatCefView)
        m_chatCefView->broadcastEvent(QStringLiteral("receiveMessage"), event);
    emit sigChatEvent(QStringLiteral("receiveMessage"), event);
}

void ThreeSplitClassroom::refreshGoldList()
{
    deliverToChat(PageView::pageMessage(QStringLiteral("UPDATE_TOTAL_RANK"), QJsonValue::Undefined));
}

void ThreeSplitClassroom::banned()
{
    deliverToChat(PageView::pageMessage(QStringLiteral("SET_IS_DISABLED_CHAT"), 0));
}

void ThreeSplitClassroom::removeBanned()
{
    deliverToChat(PageView::pageMessage(QStringLiteral("SET_IS_DISABLED_CHAT"), 1));
}
