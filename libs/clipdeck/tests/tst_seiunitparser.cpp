/*
 * Checks that text messages are taken out of H.264 SEI units, in both framings: start codes and
 * length prefixes. Units are built by TestMedia or byte by byte, joined into an access unit, often
 * with a slice behind them, and the texts found are compared as a list in stream order. Damaged
 * input has to yield only the texts that were complete before the damage, and random input only
 * has to return. The tests share no changing state, so their order does not matter.
 */
#include "seiunitparser.h"
#include "testmedia.h"

#include <QRandomGenerator>
#include <QtTest>

Q_DECLARE_METATYPE(SeiUnitParser::Framing)

namespace {

// The size is passed along explicitly, since the units contain zero bytes and cannot be treated as
// C strings.
QList<QByteArray> parseAnnexB(const QByteArray &bytes)
{
    return SeiUnitParser::textsInAccessUnit(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                            static_cast<size_t>(bytes.size()), SeiUnitParser::Framing::AnnexB);
}

// Annex-B units (start codes) to MP4-style four-byte size prefixes.
QByteArray toLengthPrefixed(const QList<QByteArray> &annexBUnits)
{
    QByteArray out;
    for (const QByteArray &unit : annexBUnits) {
        // Drops exactly four bytes, so each unit has to begin with the long start code 00 00 00
        // 01; with the three-byte form the unit's header byte would be lost.
        const QByteArray nal = unit.mid(4);
        const quint32 size = static_cast<quint32>(nal.size());
        // The size is written with the highest byte first: 300 becomes 00 00 01 2C.
        out.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
        out.append(nal);
    }
    return out;
}

// A unit that is not SEI: the low five bits of 65 give type 5, while SEI is type 6. Put behind the
// SEI units, it makes the parser find their end at the next start code. The length is explicit
// because of the zero bytes.
const QByteArray kSlice("\x00\x00\x00\x01\x65\x88\x84\x00\x21\xff", 10);

} // namespace

class TestSeiUnitParser : public QObject
{
    Q_OBJECT
private slots:
    void messageLayout_data();
    void messageLayout();
    void readsUserDataAfterRemovingEscapes();
    void skipsEncoderBanner();
    void readsEveryMessageOfAnAccessUnit();
    void readsLengthPrefixedUnits();
    void malformedUnits_data();
    void malformedUnits();
    void randomBytesNeverCrash();
};

// A payload size is written as FF for each full 255 and a last byte for the rest: 300 is 255 + 45
// (2D), 600 is 255 + 255 + 90 (5A). Exactly 255 needs a closing 00, since FF says that more
// follows.
void TestSeiUnitParser::messageLayout_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("sizeBytes");
    QTest::newRow("3 bytes") << 3 << QByteArray("\x03", 1);
    QTest::newRow("254 bytes") << 254 << QByteArray("\xFE", 1);
    QTest::newRow("255 bytes") << 255 << QByteArray("\xFF\x00", 2);
    QTest::newRow("300 bytes") << 300 << QByteArray("\xFF\x2D", 2);
    QTest::newRow("600 bytes") << 600 << QByteArray("\xFF\xFF\x5A", 3);
}

void TestSeiUnitParser::messageLayout()
{
    QFETCH(int, length);
    QFETCH(QByteArray, sizeBytes);
    QByteArray text(length, 'x');
    text[0] = '{';
    const QByteArray unit = TestMedia::messageUnit(text);
    // The unit as the classroom engine writes it: start code, 06, F3, size, payload, 80.
    QCOMPARE(unit.left(6), QByteArray("\x00\x00\x00\x01\x06\xF3", 6));
    QCOMPARE(unit.mid(6, sizeBytes.size()), sizeBytes);
    // For 300 bytes that is 6 + 2 + 300 + 1 = 309. The sum holds because this text contains no
    // zero bytes that would need escaping.
    QCOMPARE(unit.size(), 6 + sizeBytes.size() + length + 1);

    QCOMPARE(parseAnnexB(unit + kSlice), QList<QByteArray>{text});
}

void TestSeiUnitParser::readsUserDataAfterRemovingEscapes()
{
    const QByteArray text = R"({"type":"x","data":{"n":1}})";
    const QByteArray unit = TestMedia::userDataUnit(text);
    // Guards the fixture: without an escape sequence in the unit, the test would pass even if the
    // parser did not remove any.
    QVERIFY2(unit.indexOf(QByteArray("\x00\x00\x03", 3)) > 0, "fixture UUID must need escaping");
    QCOMPARE(parseAnnexB(unit + kSlice), QList<QByteArray>{text});

    // The payload size counts unescaped bytes: read without unescaping, it would be cut.
    const QByteArray nal = unit.mid(4);
    // The single-unit entry takes the unit without its start code but with the escapes still in
    // place.
    QCOMPARE(SeiUnitParser::textsInSeiNal(reinterpret_cast<const uint8_t *>(nal.constData()), size_t(nal.size())),
             QList<QByteArray>{text});
}

void TestSeiUnitParser::skipsEncoderBanner()
{
    // The banner has the same payload type as the user data messages, so the parser can tell it
    // apart only by what the payload holds.
    const QByteArray x264Uuid("\xdc\x45\xe9\xbd\xe6\xd9\x48\xb7\x96\x2c\xd8\x20\xd9\x23\xee\xef", 16);
    const QByteArray banner = x264Uuid + QByteArray("x264 - core 164 - H.264/MPEG-4 AVC codec");
    QByteArray rbsp("\x05", 1);
    // The size counts the closing zero: 16 bytes of UUID, 40 of text and 1 make 57, which fits in
    // one size byte.
    rbsp.append(char(banner.size() + 1)).append(banner).append('\0').append('\x80');
    const QByteArray unit = QByteArray("\x00\x00\x00\x01\x06", 5) + TestMedia::escape(rbsp);
    QVERIFY(parseAnnexB(unit + kSlice).isEmpty());
}

void TestSeiUnitParser::readsEveryMessageOfAnAccessUnit()
{
    // Two SEI units, the second holding two messages (243 then user data with a C-string terminator).
    QByteArray second("\x06\xF3\x01" "b" "\x05", 5);
    // The payload is 16 + 2 = 18 bytes, and the closing zero must not appear in the text. This
    // UUID differs from the one userDataUnit() writes, so the message has to be accepted without
    // matching a single fixed UUID.
    const QByteArray userText = QByteArray(16, '\x42') + QByteArray("c\0", 2);
    second.append(char(userText.size())).append(userText).append('\x80');
    // A unit of another type comes first, and the second SEI unit has a three-byte start code
    // where the others have four, so both forms have to be recognised in one stream.
    const QByteArray accessUnit = QByteArray("\x00\x00\x00\x01\x09\xf0", 6) + TestMedia::messageUnit("a")
                                  + QByteArray("\x00\x00\x01", 3) + TestMedia::escape(second) + kSlice;
    // The list stands in parentheses because the macro would otherwise split it at its commas.
    QCOMPARE(parseAnnexB(accessUnit), (QList<QByteArray>{"a", "b", "c"}));
}

void TestSeiUnitParser::readsLengthPrefixedUnits()
{
    const QByteArray bytes = toLengthPrefixed({TestMedia::messageUnit("first"), TestMedia::userDataUnit("second"), kSlice});
    // The last argument is the width of the size prefix and has to match the four bytes
    // toLengthPrefixed() writes.
    QCOMPARE(SeiUnitParser::textsInAccessUnit(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                              size_t(bytes.size()), SeiUnitParser::Framing::LengthPrefixed, 4),
             (QList<QByteArray>{"first", "second"}));
}

void TestSeiUnitParser::malformedUnits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SeiUnitParser::Framing>("framing");
    QTest::addColumn<QList<QByteArray>>("expected");

    // The size says 0x20, or 32, bytes, but only four are left in the unit.
    QTest::newRow("size beyond unit") << QByteArray("\x00\x00\x01\x06\xF3\x20" "abc\x80", 10)
                                      << SeiUnitParser::Framing::AnnexB << QList<QByteArray>{};
    // Both size bytes are FF, so the size is still unfinished when the unit ends.
    QTest::newRow("size steps run off the end") << QByteArray("\x00\x00\x01\x06\xF3\xFF\xFF", 7)
                                                << SeiUnitParser::Framing::AnnexB << QList<QByteArray>{};
    // The second message claims nine bytes and has one. The text read before it is kept, so damage
    // does not discard a whole unit.
    QTest::newRow("good then truncated") << QByteArray("\x00\x00\x01\x06\xF3\x02" "ok" "\xF3\x09" "x", 11)
                                         << SeiUnitParser::Framing::AnnexB << QList<QByteArray>{"ok"};
    // User data starts with a 16-byte UUID, so a payload of three bytes cannot hold any text.
    QTest::newRow("user data shorter than uuid") << QByteArray("\x00\x00\x01\x06\x05\x03" "abc\x80", 10)
                                                 << SeiUnitParser::Framing::AnnexB << QList<QByteArray>{};
    QTest::newRow("not an SEI unit") << QByteArray("\x00\x00\x01\x01\xF3\x02" "no\x80", 9)
                                     << SeiUnitParser::Framing::AnnexB << QList<QByteArray>{};
    // A size of zero gives no entry at all, not an empty text.
    QTest::newRow("empty message") << QByteArray("\x00\x00\x01\x06\xF3\x00\x80", 7)
                                   << SeiUnitParser::Framing::AnnexB << QList<QByteArray>{};
    // The prefix 00 00 10 00 announces 4096 bytes where five follow.
    QTest::newRow("size prefix beyond data") << QByteArray("\x00\x00\x10\x00\x06\xF3\x01" "a\x80", 9)
                                             << SeiUnitParser::Framing::LengthPrefixed << QList<QByteArray>{};
    QTest::newRow("no start code") << QByteArray("\x06\xF3\x01" "a\x80", 5) << SeiUnitParser::Framing::AnnexB
                                   << QList<QByteArray>{};
}

void TestSeiUnitParser::malformedUnits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SeiUnitParser::Framing, framing);
    QFETCH(QList<QByteArray>, expected);
    QCOMPARE(SeiUnitParser::textsInAccessUnit(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                              size_t(bytes.size()), framing, 4),
             expected);
}

void TestSeiUnitParser::randomBytesNeverCrash()
{
    // The fixed seed repeats the same 2000 inputs in each run, each 1 to 399 bytes long.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(int(random.bounded(1, 400)), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        // Plenty of SEI headers so the payload reader is exercised too.
        if (bytes.size() > 8)
            bytes.replace(0, 5, QByteArray("\x00\x00\x01\x06\xF3", 5));
        // Taken only after the bytes are final, since changing the array may move its data.
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
        SeiUnitParser::textsInAccessUnit(data, size_t(bytes.size()), SeiUnitParser::Framing::AnnexB);
        // Prefix widths run from 1 to 4, so the same header is read in different ways: with three
        // bytes, 00 00 01 is a unit of one byte. The results are ignored, as only returning
        // matters.
        SeiUnitParser::textsInAccessUnit(data, size_t(bytes.size()), SeiUnitParser::Framing::LengthPrefixed,
                                         int(random.bounded(1, 5)));
    }
}

// No application object is created; the parser is called directly and needs no event loop.
QTEST_APPLESS_MAIN(TestSeiUnitParser)
#include "tst_seiunitparser.moc"
