/*
 * Opens ranking dialogs from JSON lists and reads their title, rows and note back as text. The
 * static showRank() takes the kind of ranking, the list, a note and a parent, and hands back the
 * open dialog. One dialog is current at a time: a new one replaces the old, and closing deletes
 * it, so the last test watches both through QPointers while the event loop runs.
 */
#include "rankinglistdialog.h"

#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// Text that does not parse gives an empty array and no error, so a slip in a test's JSON shows up
// as a wrong row count.
QJsonArray array(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}
} // namespace

class TestRankingListDialog : public QObject
{
    Q_OBJECT
private slots:
    void showsEveryEntryInOrder_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("firstRow");
        QTest::addColumn<QStringList>("secondRow");
        // Both entries of the list carry a signTime and a score, and the type decides which fills
        // the third column: 0 takes the time, 1 the score.
        QTest::newRow("sign-in") << 0 << "签到排行榜" << QStringList{"1", "李雷", "09:00:01"}
                                 << QStringList{"2", "韩梅梅", "09:00:05"};
        // A whole score is shown without decimals, 98 and not 98.0, while 87.5 keeps its own.
        QTest::newRow("answer score") << 1 << "答题得分排行榜" << QStringList{"1", "李雷", "98"}
                                      << QStringList{"2", "韩梅梅", "87.5"};
    }
    void showsEveryEntryInOrder()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QStringList, firstRow);
        QFETCH(QStringList, secondRow);
        QWidget classroom;
        classroom.resize(1000, 700);
        classroom.show();
        // Neither entry has a rank, so the rows are numbered by their place in the list. The
        // second name comes from nickName.
        const QJsonArray list = array(R"([
            {"userName":"李雷","signTime":"09:00:01","score":98},
            {"nickName":"韩梅梅","signTime":"09:00:05","score":87.5}])");
        RankingListDialog *dialog = RankingListDialog::showRank(type, list, QStringLiteral("你排第2名"), &classroom);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // The classroom behind the ranking has to stay usable while it is open.
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->parentWidget(), &classroom);
        QCOMPARE(dialog->rankType(), type);
        QCOMPARE(dialog->titleText(), title);
        QCOMPARE(dialog->rowCount(), 2);
        QCOMPARE(dialog->rowTexts(0), firstRow);
        QCOMPARE(dialog->rowTexts(1), secondRow);
        QCOMPARE(dialog->noteText(), QStringLiteral("你排第2名"));
        dialog->close();
    }

    void givenRanksWinAndOddEntriesShowEmpty()
    {
        // The first entry keeps its given rank 3 and takes its score from totalScore. The 5 is
        // neither object nor string, but it still fills a row, numbered 2 by its place. The bare
        // string is a name in third place, so rank 3 appears twice.
        RankingListDialog *dialog = RankingListDialog::showRank(
            1, array(R"([{"rank":3,"name":"丙","totalScore":"60"}, 5, "丁"])"), QString(), nullptr);
        QCOMPARE(dialog->rowCount(), 3);
        QCOMPARE(dialog->rowTexts(0), (QStringList{"3", "丙", "60"}));
        QCOMPARE(dialog->rowTexts(1), (QStringList{"2", "", ""}));
        QCOMPARE(dialog->rowTexts(2), (QStringList{"3", "丁", ""}));
        QCOMPARE(dialog->noteText(), QString());
        dialog->close();
    }

    void emptyListShowsAnEmptyTable()
    {
        RankingListDialog *dialog = RankingListDialog::showRank(0, QJsonArray(), QString(), nullptr);
        QCOMPARE(dialog->rowCount(), 0);
        dialog->close();
    }

    void aNewRankingReplacesTheOldAndCloseDeletes()
    {
        QPointer<RankingListDialog> first = RankingListDialog::showRank(0, QJsonArray(), QString(), nullptr);
        QPointer<RankingListDialog> second = RankingListDialog::showRank(1, QJsonArray(), QString(), nullptr);
        // Deletion may wait for the event loop, which QTRY_VERIFY keeps running. The old dialog's
        // end must leave current() on the new one.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(RankingListDialog::current(), second.data());
        // The button is looked up by its object name. If that name changes, findChild() returns
        // null and the call on it crashes.
        second->findChild<QPushButton *>(QStringLiteral("rankClose"))->click();
        QTRY_VERIFY(second.isNull());
    }
};

QTEST_MAIN(TestRankingListDialog)
#include "tst_rankinglistdialog.moc"
