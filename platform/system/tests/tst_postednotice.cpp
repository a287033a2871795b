// Notices posted from any thread are shown on the GUI thread, later; a window
// handle is a widget's native window id.

#include "modalbox.h"
#include "modalboxrecorder.h"
#include "nativewindow.h"

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <thread>

class TestPostedNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aNoticeFromAnotherThreadIsShownOnTheGuiThread()
    {
        ModalBoxRecorder boxes;
        QThread *shownOn = nullptr;
        // Runs while the box is being shown, so the thread noted here is the one showing it.
        boxes.answerNext([&](QDialog *) {
            shownOn = QThread::currentThread();
            return int(QMessageBox::Ok);
        });
        // The poster returns before anyone has seen the notice.
        std::thread poster([] { ModalBox::postNotice(QStringLiteral("错误"), QStringLiteral("本地视频设备正在使用！")); });
        // This thread runs no events while it waits in join, so a postNotice that waited for the
        // GUI thread would hang here. The count of 0 afterwards shows the notice is still queued.
        poster.join();
        QCOMPARE(boxes.count(), 0);
        // QTRY_COMPARE processes events while it waits, which is what lets the queued notice
        // appear.
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(shownOn, qApp->thread());
        const ShownBox box = boxes.last();
        QCOMPARE(box.title, QStringLiteral("错误"));
        QCOMPARE(box.text, QStringLiteral("本地视频设备正在使用！"));
        QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
    }

    void windowHandles()
    {
        auto *widget = new QWidget;
        // winId creates the native window if there is none yet, so the widget needn't be shown.
        const quintptr id = widget->winId();
        QVERIFY(NativeWindow::isWindow(id));
        QVERIFY(!NativeWindow::isWindow(0));
        // Starts as true so that the check fails unless the thread really stored false; join makes
        // the value ready to read.
        bool fromOtherThread = true;
        std::thread([&] { fromOtherThread = NativeWindow::isWindow(id); }).join();
        QVERIFY(!fromOtherThread);
        delete widget;
        QVERIFY(!NativeWindow::isWindow(id));
    }
};

QTEST_MAIN(TestPostedNotice)
#include "tst_postednotice.moc"
