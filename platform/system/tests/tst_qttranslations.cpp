// Qt's own buttons speak Chinese once the product installed Qt's translations:
// a box such as "Tamso已经运行" offers "确定", not "OK".

#include "modalbox.h"
#include "modalboxrecorder.h"
#include "qttranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

class TestQtTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aBoxButtonSpeaksChineseOnceInstalled_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("ok") << int(QMessageBox::Ok) << QStringLiteral("确定");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringLiteral("取消");
        // The letter in brackets is the keyboard shortcut, which Qt's text marks with an ampersand
        // that the test strips before comparing.
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringLiteral("是(Y)");
        QTest::newRow("no") << int(QMessageBox::No) << QStringLiteral("否(N)");
    }

    void aBoxButtonSpeaksChineseOnceInstalled()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        // Runs again for every row, while what an earlier row installed is still in the
        // application, so success is also expected when there is nothing left to install.
        QVERIFY(QtTranslations::installChinese());
        QVERIFY(QtTranslations::installChinese()); // once is enough; a second call changes nothing

        ModalBoxRecorder boxes;
        // Remains empty if the dialog isn't a message box or lacks the button, and the comparison
        // then fails.
        QString shown;
        boxes.answerNext([&](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            // The text is copied while the box is open, as the button belongs to the box.
            if (box && box->button(QMessageBox::StandardButton(button)))
                shown = box->button(QMessageBox::StandardButton(button))->text();
            return button;
        });
        // The box is given just the button of this row, and the recorder answers with that same
        // button.
        ModalBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("Tamso已经运行，请先退出，再重新启动！"),
                              QMessageBox::StandardButtons(QMessageBox::StandardButton(button)));
        // For example "是(&Y)" becomes "是(Y)".
        QCOMPARE(shown.remove(QLatin1Char('&')), text);
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
