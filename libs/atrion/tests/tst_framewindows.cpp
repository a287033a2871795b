// The frame's three small windows that no part of it makes: the feedback
// panel (frameless, shadowed, closed by its button without being deleted),
// the reply dialog (on its second page, its button inert) and the arrangement
// trial (the size of the main window's screen, where its maker put it, its
// web view on the client's own placeholder page).

#include "classroomtestsupport.h"

#include "cefview.h"
#include "feedbackwidget.h"
#include "path.h"
#include "replydialog.h"
#include "testui.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

class TestFrameWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void feedbackPanel();
    void feedbackCloseHidesWithoutDeleting();
    void replyDialogOnItsSecondPage();
    void trialAtTheScreensSize();

private:
    std::unique_ptr<ClassroomFixture> m_fixture;
};

void TestFrameWindows::init()
{
    m_fixture = std::make_unique<ClassroomFixture>(QSize(1600, 1000));
}

void TestFrameWindows::cleanup()
{
    m_fixture.reset();
}

void TestFrameWindows::feedbackPanel()
{
    FeedbackWidget panel;
    QCOMPARE(panel.objectName(), QStringLiteral("FeedbackWidget"));
    QCOMPARE(panel.windowTitle(), QStringLiteral("FeedbackWidget"));
    QCOMPARE(panel.size(), QSize(652, 499));
    // No hint but that one (being made without a parent makes it a window).
    QCOMPARE(panel.windowFlags() & ~Qt::WindowType_Mask, Qt::WindowFlags(Qt::FramelessWindowHint));
    QVERIFY(panel.testAttribute(Qt::WA_TranslucentBackground));
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(panel.backgroundWidget->graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->offset(), QPointF(0, 0));
    QCOMPARE(shadow->color(), QColor(QStringLiteral("#444444")));
    QCOMPARE(shadow->blurRadius(), 10.0);
    QCOMPARE(panel.pushButtonClose->text(), QStringLiteral("x"));
    QCOMPARE(panel.pushButtonClose->maximumSize(), QSize(30, 30));
    for (QLabel *label : {panel.label, panel.label_2, panel.label_3, panel.label_4})
        QCOMPARE(label->text(), QStringLiteral("TextLabel"));
    // The one slot of its own.
    const QMetaObject *meta = panel.metaObject();
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 1);
    QCOMPARE(QString::fromLatin1(meta->method(meta->methodOffset()).methodSignature()),
             QStringLiteral("on_pushButtonClose_clicked()"));
}

void TestFrameWindows::feedbackCloseHidesWithoutDeleting()
{
    auto *panel = new FeedbackWidget;
    QPointer<FeedbackWidget> watched(panel);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QVERIFY(!panel->testAttribute(Qt::WA_DeleteOnClose));
    panel->pushButtonClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watched);
    QVERIFY(!panel->isVisible());
    // Its maker shows it again and deletes it.
    panel->show();
    QVERIFY(panel->isVisible());
    delete panel;
}

void TestFrameWindows::replyDialogOnItsSecondPage()
{
    ReplyDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("ReplyDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ReplyDialog"));
    QCOMPARE(dialog.size(), QSize(1115, 738));
    QCOMPARE(dialog.windowFlags(), Qt::FramelessWindowHint | Qt::Dialog);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    for (QWidget *dimmed : {static_cast<QWidget *>(dialog.backgroundWidget), static_cast<QWidget *>(dialog.stackedWidget),
                            dialog.page, dialog.page_2})
        QCOMPARE(dimmed->styleSheet(), QStringLiteral("background-color: rgb(0,0,0,150);"));
    QCOMPARE(dialog.stackedWidget->count(), 2);
    QCOMPARE(dialog.stackedWidget->currentWidget(), dialog.page_2);
    QCOMPARE(dialog.pushButton->text(), QStringLiteral("PushButton"));
    // No slot of its own: the button changes nothing.
    QCOMPARE(dialog.metaObject()->methodCount(), dialog.metaObject()->methodOffset());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.pushButton->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(dialog.stackedWidget->currentWidget(), dialog.page_2);
}

void TestFrameWindows::trialAtTheScreensSize()
{
    TestUI trial;
    QCOMPARE(trial.objectName(), QStringLiteral("TestUI"));
    QCOMPARE(trial.windowTitle(), QStringLiteral("TestUI"));
    QCOMPARE(trial.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    // The main window's screen, not the designer's 1338 × 981; not moved.
    QCOMPARE(trial.size(), QSize(1600, 1000));
    QCOMPARE(trial.minimumSize(), trial.maximumSize());
    QCOMPARE(trial.pos(), QPoint(0, 0));
    QCOMPARE(trial.frame->styleSheet(),
             QStringLiteral("border-image: url(:/vureZiruroDedozoz/Resources/images/pptVideoBackground.png);\n"));
    QCOMPARE(trial.widget_2->styleSheet(),
             QStringLiteral("border-image: url(:/vureZiruroDedozoz/Resources/images/teacherVideoBackground.png);"));
    for (QFrame *frame : {trial.frame, trial.frame_2}) {
        QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
        QCOMPARE(frame->frameShadow(), QFrame::Raised);
    }
    // The web view below the teacher's area, on a page of the client's own.
    QCOMPARE(trial.verticalLayout->count(), 2);
    QCOMPARE(trial.verticalLayout->itemAt(0)->widget(), trial.frame_2);
    auto *view = qobject_cast<CefView *>(trial.verticalLayout->itemAt(1)->widget());
    QVERIFY(view);
    QCOMPARE(view->window(), &trial);
    const QUrl page(TestUI::pageAddress());
    QVERIFY(page.isLocalFile());
    QCOMPARE(page.toLocalFile(), PATH::Instance().appDir() + QStringLiteral("/WebResources/transition.html"));
    QTRY_COMPARE(view->currentUrl(), page);
    QCOMPARE(trial.metaObject()->methodCount(), trial.metaObject()->methodOffset());
}

QTEST_MAIN(TestFrameWindows)
#include "tst_framewindows.moc"
