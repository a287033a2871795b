/*
 * Shows praise cards from JSON text over a window and checks what they say, where they lie and
 * when they go. A static show function makes a card and returns it, and the tests read its names
 * and texts back through its accessors. Cards delete themselves, so the tests that follow one to
 * its end hold it in a QPointer and let the event loop run. The display times are static and
 * shared by the tests, which is why cleanup() sets them back.
 */
#include "multipraise.h"
#include "singlepraise.h"

#include <QPointer>
#include <QtTest>

class TestPraise : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Without this the 100 ms set in one test would still hold in the next, and its card could
        // vanish while it is being checked.
        SinglePraise::setDisplayMs(0);
        MultiPraise::setDisplayMs(0);
    }

    void singlePraiseShowsTheStudent_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("praise");
        QTest::newRow("object with content")
            << R"([{"userName":"李雷","content":"回答正确"}])" << "李雷" << "回答正确";
        // The name may also come under nick, and a missing content gives the standard praise.
        QTest::newRow("nick, no text") << R"([{"nick":"韩梅梅","userId":"5"}])" << "韩梅梅" << "表现很棒，继续加油！";
        QTest::newRow("plain name") << R"(["小明"])" << "小明" << "表现很棒，继续加油！";
        // An object where an array is expected still gives a card, with no name and the standard
        // praise.
        QTest::newRow("not an array") << R"({"userName":"x"})" << "" << "表现很棒，继续加油！";
    }
    void singlePraiseShowsTheStudent()
    {
        QFETCH(QString, json);
        QFETCH(QString, name);
        QFETCH(QString, praise);
        QWidget window;
        window.resize(800, 600);
        window.show();
        SinglePraise *card = SinglePraise::showSinglePraise(json, &window);
        QVERIFY(card);
        QCOMPARE(card->parentWidget(), &window);
        QVERIFY(card->isVisible());
        QVERIFY(window.rect().contains(card->geometry()));
        QCOMPARE(card->studentName(), name);
        QCOMPARE(card->praiseText(), praise);
    }

    void multiPraiseListsTheStudents()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        // Names are taken from userName, nickName or a bare string. The fourth entry has none of
        // these and is left out, so four entries give three names.
        MultiPraise *card = MultiPraise::showMultiPraise(
            R"([{"userName":"李雷"},{"nickName":"韩梅梅"},"小明",{"other":1}])", &window);
        QVERIFY(card);
        QCOMPARE(card->studentNames(), (QStringList{"李雷", "韩梅梅", "小明"}));
        QCOMPARE(card->namesText(), QStringLiteral("李雷、韩梅梅、小明"));
        QVERIFY(window.rect().contains(card->geometry()));
    }

    void longListsAreCounted()
    {
        QJsonArray many;
        // Names S0 to S19. The text spells out the first twelve, S0 to S11, and ends with the full
        // count of 20.
        for (int i = 0; i < 20; ++i)
            many.append(QStringLiteral("S%1").arg(i));
        MultiPraise *card = MultiPraise::showMultiPraise(
            QString::fromUtf8(QJsonDocument(many).toJson()), nullptr);
        QCOMPARE(card->studentNames().size(), 20);
        QVERIFY(card->namesText().endsWith(QStringLiteral("等20位同学")));
        QVERIFY(card->namesText().contains(QStringLiteral("S11")));
        QVERIFY(!card->namesText().contains(QStringLiteral("S12")));
        card->close();
    }

    void cardsCloseThemselvesAndReplaceEachOther()
    {
        QWidget window;
        window.show();
        SinglePraise::setDisplayMs(100);
        QPointer<SinglePraise> first = SinglePraise::showSinglePraise(R"(["A"])", &window);
        QPointer<SinglePraise> second = SinglePraise::showSinglePraise(R"(["B"])", &window);
        QTRY_VERIFY(first.isNull());
        // The first card is gone by now, and its end must not have cleared current(), which
        // already names the second.
        QCOMPARE(SinglePraise::current(), second.data());
        QTRY_VERIFY(second.isNull());

        MultiPraise::setDisplayMs(100);
        QPointer<MultiPraise> multi = MultiPraise::showMultiPraise(R"(["A","B"])", &window);
        QTRY_VERIFY(multi.isNull());
    }

    void aClickCloses()
    {
        QWidget window;
        window.show();
        QPointer<SinglePraise> card = SinglePraise::showSinglePraise(R"(["A"])", &window);
        QTest::mouseClick(card.data(), Qt::LeftButton);
        QTRY_VERIFY(card.isNull());
    }
};

QTEST_MAIN(TestPraise)
#include "tst_praise.moc"
