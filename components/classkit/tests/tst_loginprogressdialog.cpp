// The loading dialog of a recorded lesson: its form, the animation drawn at
// build time in image/ beside the program, and the dialog without it.
#include "loginprogressdialog.h"

#include "tempappenvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>
#include <QtTest>

class TestLoginProgressDialog : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void form();
    void animationBesideTheProgram();
    void withoutTheAnimation();
};

// The image folder is set through a static function and outlives any one dialog. cleanup() runs
// after a failed test too, so the folder chosen in withoutTheAnimation() cannot reach another
// test.
void TestLoginProgressDialog::cleanup()
{
    LoginProgressDialog::setImageFolderForTest(QString());
}

void TestLoginProgressDialog::form()
{
    LoginProgressDialog dialog;
    QVERIFY(qobject_cast<QDialog *>(&dialog));
    // inherits() compares the full class name, namespace included.
    QVERIFY(dialog.inherits("Ui::LoginProgressDialog"));
    QCOMPARE(dialog.objectName(), QStringLiteral("LoginProgressDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("LoginProgressDialog"));
    QCOMPARE(dialog.size(), QSize(102, 90));
    // The mask leaves the other window flags open and asks only for the missing frame.
    QCOMPARE(dialog.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    QCOMPARE(dialog.verticalLayout->spacing(), 0);
    QCOMPARE(dialog.verticalLayout_2->spacing(), 0);
    QCOMPARE(dialog.horizontalLayout->spacing(), 6);
    QVERIFY(dialog.widgetBackground->styleSheet().contains(QStringLiteral("#00000000")));
    QCOMPARE(dialog.label->minimumSize(), QSize(88, 88));
    QCOMPARE(dialog.label->maximumSize(), QSize(88, 88));
    QVERIFY(dialog.label->text().isEmpty());
    QCOMPARE(dialog.label->movie(), dialog.movie());
    // As a child of the dialog, the movie is deleted together with it.
    QCOMPARE(dialog.movie()->parent(), &dialog);
}

void TestLoginProgressDialog::animationBesideTheProgram()
{
    QCOMPARE(LoginProgressDialog::animationPath(),
             QCoreApplication::applicationDirPath() + QStringLiteral("/image/loading.gif"));
    QVERIFY2(QFileInfo::exists(LoginProgressDialog::animationPath()), "the build draws image/loading.gif");
    LoginProgressDialog dialog;
    QVERIFY(dialog.movie()->isValid());
    QCOMPARE(dialog.movie()->format(), QByteArray("gif"));
    // More than one frame, so a still picture under the same name would not pass.
    QVERIFY(dialog.movie()->frameCount() > 1);
    QCOMPARE(dialog.movie()->state(), QMovie::Running);
    dialog.setAttribute(Qt::WA_TranslucentBackground);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The frames keep the label's size; the spacers centre it.
    QCOMPARE(dialog.label->size(), QSize(88, 88));
    // Integer centres round: a 102 pixel wide dialog has its centre at 50 and the 88 pixel label
    // at 43, so the tolerance of 1 accepts a left edge from 6 to 8. Only the horizontal place is
    // checked.
    const QPoint centre = dialog.label->mapTo(&dialog, dialog.label->rect().center());
    QVERIFY(qAbs(centre.x() - dialog.rect().center().x()) <= 1);
    QVERIFY(!dialog.movie()->currentPixmap().isNull());
}

// Points the dialog at a folder inside the temporary environment that the test never fills. The
// movie object must still exist, though invalid, and the dialog must open at its usual size with
// an empty label.
void TestLoginProgressDialog::withoutTheAnimation()
{
    TempAppEnvironment env;
    LoginProgressDialog::setImageFolderForTest(env.filePath(QStringLiteral("image")));
    LoginProgressDialog dialog;
    QVERIFY(!dialog.movie()->isValid());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(102, 90));
    QCOMPARE(dialog.label->size(), QSize(88, 88));
    QVERIFY(dialog.movie()->currentPixmap().isNull());
}

QTEST_MAIN(TestLoginProgressDialog)
#include "tst_loginprogressdialog.moc"
