// The three-split window's pop-ups and page messages: every message's exact
// event, one received by a real chat page, game messages without a game page,
// the outcome of each question card, the teacher's stop while a card waits,
// and the once-per-showing network toast.
#include "appproperties.h"
#include "classroomtestsupport.h"
#include "correctdialog.h"
#include "goldawardwidget.h"
#include "judgedialog.h"
#include "mistakedialog.h"
#include "pagetest.h"
#include "stopanswerdialog.h"
#include "studymanager.h"
#include "threesplitscreenwidget.h"
#include "toast.h"
#include "whethercarddialog.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <functional>

namespace {

using Send = std::function<void(ThreeSplitScreenWidget &)>;

QString visibleText(QWidget *popup)
{
    QStringList texts;
    for (QLabel *label : popup->findChildren<QLabel *>()) {
        QTextDocument document;
        document.setHtml(label->text());
        if (!document.toPlainText().isEmpty())
            texts << document.toPlainText();
    }
    return texts.join(QLatin1Char('\n'));
}

QList<GoldAwardWidget *> awards()
{
    QList<GoldAwardWidget *> found;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *award = qobject_cast<GoldAwardWidget *>(widget))
            found << award;
    return found;
}

} // namespace

Q_DECLARE_METATYPE(Send)

class TestThreeSplitPopups : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pageMessages_data();
    void pageMessages();
    void chatPageReceivesTheBan();
    void gameMessagesWithoutAGamePage();
    void cardOutcomes_data();
    void cardOutcomes();
    void stopWhileACardWaits_data();
    void stopWhileACardWaits();
    void stopAfterAnAnswerShowsNothing();
    void yesNoCardStoppedByTheTeacher();
    void networkToastOncePerShowing();

private:
    std::unique_ptr<ClassroomFixture> m_fixture;
    std::unique_ptr<ThreeSplitScreenWidget> m_window;
};

void TestThreeSplitPopups::init()
{
    m_fixture = std::make_unique<ClassroomFixture>();
    m_window = std::make_unique<ThreeSplitScreenWidget>(m_fixture->mainWindow.get(), QStringLiteral("about:blank"),
                                                        LiveModeThreeSplitStrip);
}

void TestThreeSplitPopups::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

void TestThreeSplitPopups::pageMessages_data()
{
    QTest::addColumn<Send>("send");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("body");
    QTest::newRow("gold list") << Send([](ThreeSplitScreenWidget &w) { w.refreshGoldList(); }) << "sendMessage"
                               << "ok" << R"({"type":"UPDATE_TOTAL_RANK"})";
    QTest::newRow("ban") << Send([](ThreeSplitScreenWidget &w) { w.banned(); }) << "sendMessage" << "ok"
                         << R"({"data":0,"type":"SET_IS_DISABLED_CHAT"})";
    QTest::newRow("release") << Send([](ThreeSplitScreenWidget &w) { w.removeBanned(); }) << "sendMessage" << "ok"
                             << R"({"data":1,"type":"SET_IS_DISABLED_CHAT"})";
    QTest::newRow("to chat, data unparsed")
        << Send([](ThreeSplitScreenWidget &w) { w.sendMsgToChat("COCOS_MESSAGE", R"({"a":"\"q\""})"); })
        << "COCOS_MESSAGE" << QString() << R"({"data":"{\"a\":\"\\\"q\\\"\"}","type":"COCOS_MESSAGE"})";
    QTest::newRow("test ended") << Send([](ThreeSplitScreenWidget &w) { w.endClassroomTest(); }) << "EXIT_ROOM"
                                << "ok" << "{}";
    QTest::newRow("game ended") << Send([](ThreeSplitScreenWidget &w) { w.endInteractiveGame(); }) << "EXIT_ROOM"
                                << "ok" << "{}";
}

void TestThreeSplitPopups::pageMessages()
{
    QFETCH(Send, send);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, body);
    QSignalSpy chat(m_window.get(), &ThreeSplitScreenWidget::sigChatEvent);
    send(*m_window);
    QCOMPARE(chat.size(), 1);
    QCOMPARE(chat.first().at(0).toString(), QStringLiteral("receiveMessage"));
    const QCefEvent event = chat.first().at(1).value<QCefEvent>();
    QCOMPARE(event.eventName(), name);
    QCOMPARE(event.intProperty("code"), 200);
    QCOMPARE(event.stringProperty("message"), message);
    QCOMPARE(event.stringProperty("body"), body);
}

void TestThreeSplitPopups::chatPageReceivesTheBan()
{
    QCefView chatPage(QString(), m_window.get());
    m_window->setChatCefView(&chatPage);
    chatPage.navigateToString(QString::fromUtf8(PageTest::page("chat")), QStringLiteral("https://chat.example/"));
    QVERIFY(PageTest::waitFor(chatPage, QStringLiteral("typeof window.listen === 'function'")));
    m_window->banned();
    QVERIFY(PageTest::waitFor(chatPage, QStringLiteral("window.events['receiveMessage'].length === 1")));
    const QJsonObject event =
        PageTest::jsonArray(chatPage, QStringLiteral("window.events['receiveMessage']")).first().toObject();
    QCOMPARE(event.value("code").toInt(), 200);
    QCOMPARE(event.value("message").toString(), QStringLiteral("ok"));
    QCOMPARE(event.value("body").toString(), QStringLiteral(R"({"data":0,"type":"SET_IS_DISABLED_CHAT"})"));
}

void TestThreeSplitPopups::gameMessagesWithoutAGamePage()
{
    QSignalSpy game(m_window.get(), &ThreeSplitScreenWidget::sigGameEvent);
    m_window->sendMsgToGame(QStringLiteral("STUDENT_COCOS_MESSAGE"), QStringLiteral("x"));
    QCOMPARE(game.size(), 0);

    QCefView gamePage(QString(), m_window.get());
    m_window->setGameCefView(&gamePage);
    m_window->sendMsgToGame(QStringLiteral("OTHER"), QStringLiteral("x"));
    QCOMPARE(game.size(), 0);
    m_window->sendMsgToGame(QStringLiteral("STUDENT_COCOS_NATIVE_MESSAGE"), QStringLiteral("x"));
    QCOMPARE(game.size(), 1);
    const QCefEvent event = game.first().at(1).value<QCefEvent>();
    QCOMPARE(event.eventName(), QStringLiteral("COCOS_NATIVE_MESSAGE"));
    QCOMPARE(event.stringProperty("body"), QStringLiteral(R"({"data":"x","type":"COCOS_NATIVE_MESSAGE"})"));
}

void TestThreeSplitPopups::cardOutcomes_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("coins");
    QTest::addColumn<QString>("shown");  // "gold", "correct", "mistake: <text>" or "nothing"
    QTest::newRow("right with coins") << "choice" << QStringList{"A"} << 1 << true << 3 << "gold";
    QTest::newRow("right without coins") << "choice" << QStringList{"A"} << 1 << true << 0 << "correct";
    QTest::newRow("wrong choice") << "choice" << QStringList{"A", "C"} << 0 << true << 0 << "mistake: 正确答案:AC";
    QTest::newRow("wrong multi-answer") << "plus" << QStringList{"B", "D"} << 0 << true << 0 << "mistake: 正确答案:BD";
    QTest::newRow("wrong true/false") << "judge" << QStringList{"F"} << 0 << true << 0 << "mistake: 正确答案:错";
    QTest::newRow("wrong without an answer") << "choice" << QStringList{"A"} << 0 << false << 0 << "nothing";
}

void TestThreeSplitPopups::cardOutcomes()
{
    QFETCH(QString, card);
    QFETCH(QStringList, answers);
    QFETCH(int, result);
    QFETCH(bool, answered);
    QFETCH(int, coins);
    QFETCH(QString, shown);
    StudyManager::getInstance()->setAcquireCoin(coins);
    QPoint placed;
    m_fixture->boxes.answerNext([&](QDialog *dialog) {
        placed = dialog->pos();
        AppProperties::respondence.set(answered);
        return result;
    });
    QStringList options{"A", "B", "C", "D"};
    if (card == QLatin1String("choice"))
        m_window->showChoiceDialog(options, answers, SingleChoice);
    else if (card == QLatin1String("plus"))
        m_window->showChoiceDialogPlus(options, answers);
    else
        m_window->showJudgeDialog(answers);

    const int goldCount = awards().size();
    QCOMPARE(goldCount, shown == QLatin1String("gold") ? 1 : 0);
    if (goldCount)
        QVERIFY(visibleText(awards().first()).contains(QStringLiteral("+3金币")));
    QCOMPARE(m_window->correctDialog()->isVisible(), shown == QLatin1String("correct"));
    QCOMPARE(m_window->mistakeDialog()->isVisible(), shown.startsWith(QLatin1String("mistake")));
    if (shown.startsWith(QLatin1String("mistake")))
        QVERIFY(visibleText(m_window->mistakeDialog()).contains(shown.mid(9)));
    QCOMPARE(m_window->stopAnswerDialog()->isVisible(), false);
    qDeleteAll(awards());
}

void TestThreeSplitPopups::stopWhileACardWaits_data()
{
    QTest::addColumn<QString>("problemType");
    QTest::addColumn<QStringList>("correct");
    QTest::addColumn<QString>("label");
    QTest::newRow("choice") << "0" << QStringList{"A", "C"} << "正确答案:AC";
    QTest::newRow("true/false") << "2" << QStringList{"T"} << "正确答案:对";
    QTest::newRow("true/false, other text") << "2" << QStringList{"X"} << "正确答案:X";
}

void TestThreeSplitPopups::stopWhileACardWaits()
{
    QFETCH(QString, problemType);
    QFETCH(QStringList, correct);
    QFETCH(QString, label);
    AppProperties::problemType.set(problemType);
    AppProperties::correct.set(correct);
    AppProperties::respondence.set(false);
    QPointer<QDialog> waiting;
    m_fixture->boxes.answerNext([&](QDialog *dialog) {
        waiting = dialog;
        m_window->showStopAnswerDialog();  // the teacher ends answering meanwhile
        return 0;
    });
    QStringList options{"A", "B", "C"};
    m_window->showChoiceDialog(options, correct, MultipleChoice);
    QVERIFY(!waiting);  // the card went with the stop
    QVERIFY(!m_window->mistakeDialog()->isVisible());
    QVERIFY(m_window->stopAnswerDialog()->isVisible());
    QVERIFY(visibleText(m_window->stopAnswerDialog()).contains(label));
}

void TestThreeSplitPopups::stopAfterAnAnswerShowsNothing()
{
    AppProperties::respondence.set(true);
    m_window->showStopAnswerDialog();
    QVERIFY(!m_window->stopAnswerDialog()->isVisible());
}

void TestThreeSplitPopups::yesNoCardStoppedByTheTeacher()
{
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    QPointer<QDialog> waiting;
    m_fixture->boxes.answerNext([&](QDialog *dialog) {
        waiting = dialog;
        m_window->showStopAnswerDialog();
        return 0;
    });
    QStringList unused;
    m_window->showWhetherDialog(unused);
    QVERIFY(!waiting);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("老师已结束投票活动"));
    QVERIFY(!m_window->stopAnswerDialog()->isVisible());
}

void TestThreeSplitPopups::networkToastOncePerShowing()
{
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    m_window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    m_window->showRTCNetworkToast();
    m_window->showRTCNetworkToast();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("音视频网络不佳"));
    m_window->hideThreeSplitWidget();
    m_window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    m_window->showRTCNetworkToast();
    QCOMPARE(toasts.size(), 2);
}

int main(int argc, char **argv)
{
    TestThreeSplitPopups test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_threesplitpopups.moc"
