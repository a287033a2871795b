/*
 * Drives the classroom assessment form through its child widgets, found by object name, and checks
 * what a user would see and what reaches the server. Each test creates a WholeBodyFixture before
 * its widget, and all but the comment length test load labels with initUIMark(). Picking a star
 * sets the score and shows the page of that number, where the labels are chosen. The two tests
 * that close the form run a local HTTP server and count the requests it received.
 */
#include "wholebodytestsupport.h"

#include "appproperties.h"
#include "classroomassessmentwidget.h"
#include "testhttpserver.h"

#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// Label texts by star count. The sizes matter: nine labels for 3 spill into a third grid row, and
// three labels for 2 let a test pick the first and last while skipping the middle one.
QMap<int, QList<QVariant>> marks()
{
    return {{1, {"差"}},
            {2, {"A", "B", "C"}},
            {3, {"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9"}},
            {4, {"好"}},
            {5, {"很好", "棒"}}};
}

// The first star's object name has no number suffix, so k == 1 needs its own case; 4 gives
// "toolButton_4".
QToolButton *star(ClassroomAssessmentWidget &w, int k)
{
    return w.findChild<QToolButton *>(k == 1 ? QStringLiteral("toolButton") : QStringLiteral("toolButton_%1").arg(k));
}

QToolButton *submit(ClassroomAssessmentWidget &w)
{
    return w.findChild<QToolButton *>(QStringLiteral("toolButtonSubmit"));
}

// The submit state follows the next paint.
void repaint(ClassroomAssessmentWidget &w)
{
    // sendEvent() delivers the event before returning and does not take ownership, so a stack
    // event works and the widget need not be shown.
    QPaintEvent paint(w.rect());
    QCoreApplication::sendEvent(&w, &paint);
}

} // namespace

class TestClassroomAssessment : public QObject
{
    Q_OBJECT
private slots:
    void starsSelectPagesAndLabelsFillRowsOfFour();
    void submitNeedsALabelAndAComment();
    void commentCutAt100();
    void submitPostsTheParametersAndGoes();
    void keysOutsideOneToFiveAreIgnored();
    void closeSendsNothing();
};

void TestClassroomAssessment::starsSelectPagesAndLabelsFillRowsOfFour()
{
    WholeBodyFixture fixture;
    ClassroomAssessmentWidget w;
    w.initUIMark(marks());
    auto *pages = w.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    // Pages are indexed by star count, so five stars need six pages; page 0 is the one before any
    // star is picked.
    QCOMPARE(pages->count(), 6);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(w.score(), 0);
    QCOMPARE(w.size(), QSize(1920, 1080));

    const QList<QPushButton *> nine = w.labelButtons(3);
    QCOMPARE(nine.size(), 9);
    auto *grid = qobject_cast<QGridLayout *>(pages->widget(3)->layout());
    QCOMPARE(grid->rowCount(), 3);
    int row, column, rs, cs;
    // With four labels to a row, index 8 lands in row 8 / 4 = 2, column 8 % 4 = 0. QPoint holds
    // column first, then row.
    grid->getItemPosition(grid->indexOf(nine.at(8)), &row, &column, &rs, &cs);
    QCOMPARE(QPoint(column, row), QPoint(0, 2));
    QCOMPARE(nine.at(0)->size(), QSize(100, 30));

    star(w, 4)->click();
    QCOMPARE(pages->currentIndex(), 4);
    QCOMPARE(w.score(), 4);
    // Stars fill cumulatively: a score of 4 checks stars 1 to 4 and leaves 5 unchecked.
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(star(w, k)->isChecked(), k <= 4);
    w.labelButtons(4).first()->click();
    w.findChild<QTextEdit *>(QStringLiteral("textEdit"))->setPlainText(QStringLiteral("kept"));
    // Changing the star drops the labels picked on the old page, but the comment is shared by all
    // pages and stays.
    star(w, 2)->click();
    QCOMPARE(w.score(), 2);
    QVERIFY(!w.labelButtons(4).first()->isChecked());
    QCOMPARE(w.findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText(), QStringLiteral("kept"));
}

void TestClassroomAssessment::submitNeedsALabelAndAComment()
{
    WholeBodyFixture fixture;
    ClassroomAssessmentWidget w;
    w.initUIMark(marks());
    auto *comment = w.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    QVERIFY(!submit(w)->isEnabled());
    comment->setPlainText(QStringLiteral("好课"));
    repaint(w);
    QVERIFY(!submit(w)->isEnabled()); // comment before a star
    star(w, 2)->click();
    w.labelButtons(2).at(1)->click();
    repaint(w);
    QVERIFY(submit(w)->isEnabled());
    // No repaint() here: a change of text must update the button by itself.
    comment->clear();
    QVERIFY(!submit(w)->isEnabled());
    comment->setPlainText(QStringLiteral("x"));
    QVERIFY(submit(w)->isEnabled());
    w.labelButtons(2).at(1)->click(); // unchecked
    repaint(w);
    QVERIFY(!submit(w)->isEnabled());
}

void TestClassroomAssessment::commentCutAt100()
{
    WholeBodyFixture fixture;
    ClassroomAssessmentWidget w;
    auto *comment = w.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    // Of 150 characters the first 100 stay, and the counter label shows the cut length.
    comment->setPlainText(QString(150, QLatin1Char('z')));
    QCOMPARE(comment->toPlainText(), QString(100, QLatin1Char('z')));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("label_3"))->text(), QStringLiteral("100/100"));
}

void TestClassroomAssessment::submitPostsTheParametersAndGoes()
{
    WholeBodyFixture fixture;
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setJsonReply(QStringLiteral("/assess"), R"({"code":0})");
    AppProperties::curriculumAssessmentUrl.set(server.url(QStringLiteral("/assess")).toString());
    // Created on the heap because the form deletes itself on close; QPointer then turns null,
    // which the last check waits for.
    QPointer<ClassroomAssessmentWidget> w = new ClassroomAssessmentWidget;
    w->initUIMark(marks());
    w->show();
    star(*w, 2)->click();
    w->labelButtons(2).at(0)->click();
    w->labelButtons(2).at(2)->click();
    // The quotes must survive JSON encoding, so the parsed body has to give back the same text.
    w->findChild<QTextEdit *>(QStringLiteral("textEdit"))->setPlainText(QStringLiteral("讲得\"清楚\""));
    repaint(*w);
    submit(*w)->click();
    QTRY_COMPARE(server.requestCount(QStringLiteral("/assess")), 1);
    const QJsonObject body = QJsonDocument::fromJson(server.lastRequest(QStringLiteral("/assess")).body).object();
    QCOMPARE(body.value("labels").toString(), QStringLiteral("A,C"));
    QCOMPARE(body.value("score").toInt(), 2);
    QCOMPARE(body.value("content").toString(), QStringLiteral("讲得\"清楚\""));
    QTRY_VERIFY(w.isNull()); // deleted on close
}

void TestClassroomAssessment::keysOutsideOneToFiveAreIgnored()
{
    WholeBodyFixture fixture;
    ClassroomAssessmentWidget w;
    // Key 0 is ignored although page 0 exists, so only the label for 3 becomes a button and the
    // page count stays at 6.
    w.initUIMark({{0, {"zero"}}, {3, {"three"}}, {6, {"six"}}, {-1, {"neg"}}, {7, {"seven"}}});
    QCOMPARE(w.labelButtons(3).size(), 1);
    QCOMPARE(w.labelButtons(3).first()->text(), QStringLiteral("three"));
    QCOMPARE(w.labelButtons(1).size(), 0);
    QCOMPARE(w.findChildren<QPushButton *>().size(), 1);
    QCOMPARE(w.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->count(), 6);
}

void TestClassroomAssessment::closeSendsNothing()
{
    WholeBodyFixture fixture;
    TestHttpServer server;
    QVERIFY(server.listen());
    AppProperties::curriculumAssessmentUrl.set(server.url(QStringLiteral("/assess")).toString());
    QPointer<ClassroomAssessmentWidget> w = new ClassroomAssessmentWidget;
    w->initUIMark(marks());
    w->show();
    // The form is filled in with star, label and comment, so an empty form cannot be the reason
    // that nothing is sent.
    star(*w, 1)->click();
    w->labelButtons(1).first()->click();
    w->findChild<QTextEdit *>(QStringLiteral("textEdit"))->setPlainText(QStringLiteral("c"));
    w->findChild<QToolButton *>(QStringLiteral("toolButtonClose"))->click();
    QTRY_VERIFY(w.isNull());
    QCOMPARE(server.requests().size(), 0);
}

QTEST_MAIN(TestClassroomAssessment)
#include "tst_classroomassessment.moc"
