// The folder chooser goes through ModalBox, so a test picks the folder in
// place of a person: the dialog it opens, a folder chosen, a choice cancelled.

#include "modalbox.h"
#include "modalboxrecorder.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

class TestFolderChooser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theChooserOpensOnFoldersOnly()
    {
        // A real folder is needed here because the lambda compares the dialog's directory with it.
        QTemporaryDir start;
        QVERIFY(start.isValid());
        QWidget owner;
        ModalBoxRecorder boxes;
        // Stays false if the answer function isn't run or is handed something other than a file
        // dialog, so the check at the end also covers those cases.
        bool looked = false;
        boxes.answerNext([&](QDialog *dialog) {
            auto *chooser = qobject_cast<QFileDialog *>(dialog);
            if (!chooser)
                return int(QDialog::Rejected);
            // The properties are folded into one flag because QVERIFY and QCOMPARE leave a failing
            // function with a plain return, which a lambda returning int can't do.
            looked = chooser->windowTitle() == QStringLiteral("Open Directory") && chooser->parentWidget() == &owner
                     && chooser->fileMode() == QFileDialog::Directory
                     && chooser->testOption(QFileDialog::ShowDirsOnly)
                     && chooser->testOption(QFileDialog::DontResolveSymlinks)
                     && chooser->directory().absolutePath() == QDir(start.path()).absolutePath();
            return int(QDialog::Rejected);
        });
        // A rejected dialog yields an empty string, not the start folder it was showing.
        QCOMPARE(ModalBox::chooseFolder(&owner, QStringLiteral("Open Directory"), start.path()), QString());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(looked);
    }

    void aFolderChosenOrCancelled_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("chosen") << int(QDialog::Accepted) << true;
        QTest::newRow("cancelled") << int(QDialog::Rejected) << false;
    }
    void aFolderChosenOrCancelled()
    {
        QFETCH(int, answer);
        QFETCH(bool, chosen);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // The name holds a space and non-ASCII characters, and the folder differs from the one the
        // chooser starts in, so getting it back shows the dialog's own folder was read.
        const QString picked = root.filePath(QStringLiteral("课程 下载"));
        QVERIFY(QDir().mkpath(picked));
        ModalBoxRecorder boxes;
        boxes.answerNext([&](QDialog *dialog) {
            // The dialog is moved in the cancelled row too, so the empty result there comes from
            // the answer and not from a dialog left where it started.
            if (auto *chooser = qobject_cast<QFileDialog *>(dialog))
                chooser->setDirectory(picked);
            return answer;
        });
        const QString result = ModalBox::chooseFolder(nullptr, QStringLiteral("Open Directory"), root.path());
        QCOMPARE(result, chosen ? QDir(picked).absolutePath() : QString());
    }
};

QTEST_MAIN(TestFolderChooser)
#include "tst_folderchooser.moc"
