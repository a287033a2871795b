// Under a real X server: the download page as the user sees it, with the
// progress the controller feeds it. The picture is kept in the test's output
// folder (or where TAMSO_TEST_GRAB_DIR names) for a person to look at.

#include "httputil.h"
#include "producttree.h"
#include "startarguments.h"
#include "updatecontroller.h"
#include "versionupdatingwidget.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace updater;

namespace {

// Share of the picture's pixels close to a colour.
double shareOf(const QImage &image, QColor colour)
{
    qint64 matching = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 12 && qAbs(pixel.green() - colour.green()) < 12
                && qAbs(pixel.blue() - colour.blue()) < 12)
                ++matching;
        }
    }
    return double(matching) / double(image.width() * image.height());
}

} // namespace

class TestUpdateScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void downloadPage()
    {
        QTemporaryDir folder;
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("8.0.0/temp"))));
        ProductTree::setUpdaterDir(folder.filePath(QStringLiteral("8.0.0/temp")));
        StartArguments::store({QStringLiteral("update"), QStringLiteral("3"),
                               QStringLiteral("https://cdn.example/Tamso_8.1.0.zip"), QStringLiteral("update"),
                               QStringLiteral("8.0.0"), QStringLiteral("8.1.0"),
                               QStringLiteral("vureZiruroDedozoz"), QStringLiteral("Tamso学生端"),
                               QStringLiteral("1. 课堂连麦更稳定\n2. 修复了已知问题")});
        HttpUtil http;
        UpdateController controller(&http);
        VersionUpdatingWidget *dialog = controller.getWidget();
        dialog->refreshTexts();
        dialog->showState(VersionUpdatingWidget::StateDownloading);
        dialog->updateProgress(4000, 5 * 1024 * 1024, 20 * 1024 * 1024);
        dialog->move(100, 100);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        QImage picture;
        QTRY_VERIFY_WITH_TIMEOUT(
            (picture = QGuiApplication::primaryScreen()->grabWindow(dialog->winId()).toImage(),
             shareOf(picture, QColor(0x00, 0xa7, 0xff)) > 0.002),
            10000);
        const QByteArray keep = qgetenv("TAMSO_TEST_GRAB_DIR");
        const QString out = keep.isEmpty() ? QStringLiteral(TEST_OUTPUT_DIR) : QFile::decodeName(keep);
        QVERIFY(QDir().mkpath(out));
        QVERIFY(picture.save(out + QStringLiteral("/update-download-page.png")));

        QCOMPARE(picture.size(), QSize(368, 471));
        // The card with its blue band, the bar's chunk, and the texts on white.
        QVERIFY(shareOf(picture, Qt::white) > 0.3);
        QVERIFY(shareOf(picture, QColor(0xe6, 0xe6, 0xe6)) > 0.002); // the rest of the bar
        QCOMPARE(dialog->label_3->text(), QStringLiteral("1280KB/S"));
        QCOMPARE(dialog->label_5->text(), QStringLiteral("5MB/20MB"));
        ProductTree::setUpdaterDir(QString());
    }
};

QTEST_MAIN(TestUpdateScreenshot)
#include "tst_updatescreenshot.moc"
