// Every sound the build makes lies in resources/musics next to the programs,
// as a short, well-formed file, and the installed tree carries it.
#include "installedtree.h"
#include "tempappenvironment.h"

#include <QDataStream>
#include <QFile>
#include <QtTest>

namespace {

// Takes the first word of each line in the list, passing over blank lines and those starting with
// '#'. A list that cannot be opened gives no names, which thePopUpSoundsAreListed() then reports
// as a failure.
QStringList listedSounds()
{
    QStringList names;
    QFile list(QStringLiteral(SOUNDS_LIST));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    for (const QByteArray &raw : list.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        names << QString::fromUtf8(line.split(' ').first());
    }
    return names;
}

// The zeros stay when a data chunk comes before any "fmt " chunk, and the format check of the
// caller then fails.
struct WaveFacts
{
    quint16 format = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 bitsPerSample = 0;
    quint32 dataBytes = 0;
};

// The chunks of a RIFF/WAVE file; false when it is not one.
bool readWave(const QByteArray &bytes, WaveFacts *facts)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    QDataStream in(bytes);
    // RIFF stores its numbers low byte first, while QDataStream reads high byte first unless told
    // otherwise.
    in.setByteOrder(QDataStream::LittleEndian);
    in.skipRawData(12);
    while (!in.atEnd()) {
        char id[4];
        quint32 size = 0;
        if (in.readRawData(id, 4) != 4)
            return false;
        in >> size;
        const QByteArray chunk(id, 4);
        if (chunk == "fmt ") {
            quint32 byteRate = 0;
            quint16 blockAlign = 0;
            in >> facts->format >> facts->channels >> facts->sampleRate >> byteRate >> blockAlign >> facts->bitsPerSample;
            // The six fields just read take 2+2+4+4+2+2 = 16 bytes. A chunk of 18 bytes has 2 more
            // to skip before the next id.
            in.skipRawData(int(size) - 16);
        } else if (chunk == "data") {
            // The size is the header's own claim and the samples are not read, so the caller
            // compares it with the file's length.
            facts->dataBytes = size;
            return true;
        } else {
            // Chunks are padded to an even length: one of 5 bytes takes up 6.
            in.skipRawData(int(size + (size & 1)));
        }
    }
    return false;
}

} // namespace

class TestSoundBundle : public QObject
{
    Q_OBJECT
private slots:
    void everyListedSoundIsMade_data();
    void everyListedSoundIsMade();
    void thePopUpSoundsAreListed();
    void installedTreeCarriesTheSounds();
};

void TestSoundBundle::everyListedSoundIsMade_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : listedSounds())
        QTest::newRow(qPrintable(name)) << name;
}

void TestSoundBundle::everyListedSoundIsMade()
{
    QFETCH(QString, name);
    QFile file(QStringLiteral(BIN_DIR "/resources/musics/") + name);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    if (name.endsWith(QLatin1String(".wav"))) {
        WaveFacts facts;
        QVERIFY(readWave(bytes, &facts));
        QCOMPARE(facts.format, quint16(1));  // plain PCM, which every player reads
        QCOMPARE(facts.channels, quint16(1));
        QCOMPARE(facts.sampleRate, quint32(44100));
        QCOMPARE(facts.bitsPerSample, quint16(16));
        // One channel of 16-bit samples is 88200 bytes a second, so 44100 bytes last 0.5 s.
        const double seconds = facts.dataBytes / (44100.0 * 2);
        QVERIFY2(seconds > 0.2 && seconds < 3, qPrintable(QString::number(seconds)));
        QVERIFY(bytes.size() >= int(facts.dataBytes));
    } else if (name.endsWith(QLatin1String(".mp3"))) {
        // Without an ID3 tag an MP3 starts with a frame header, whose first eleven bits are all
        // set: 0xff, then the top three bits of the next byte.
        const bool frameSync = bytes.size() > 2 && uchar(bytes[0]) == 0xff && (uchar(bytes[1]) & 0xe0) == 0xe0;
        QVERIFY(bytes.startsWith("ID3") || frameSync);
        QVERIFY(bytes.size() > 1000);
    } else {
        QFAIL("a sound is a .wav or an .mp3");
    }
}

void TestSoundBundle::thePopUpSoundsAreListed()
{
    const QStringList sounds = listedSounds();
    // The data rows come from the list itself, so a sound dropped from it would vanish from the
    // other tests unnoticed. These names are therefore fixed here.
    for (const char *name : {"answerCorrect.wav", "answerMistake.wav", "stopAnswer.wav", "gold.wav"})
        QVERIFY2(sounds.contains(QLatin1String(name)), name);
}

void TestSoundBundle::installedTreeCarriesTheSounds()
{
    TempAppEnvironment env;
    const QString root = env.filePath(QStringLiteral("product"));
    const QString version = InstalledTree::uniqueVersion(QStringLiteral("3.3"));
    QString output;
    QVERIFY2(InstalledTree::layOut(root, version, &output), qPrintable(output));
    for (const QString &name : listedSounds()) {
        const QString installed = root + QLatin1Char('/') + version + QStringLiteral("/resources/musics/") + name;
        // QFileInfo gives size 0 for a file that does not exist, so this one check covers a
        // missing sound too.
        QVERIFY2(QFileInfo(installed).size() > 1000, qPrintable(installed));
    }
}

QTEST_GUILESS_MAIN(TestSoundBundle)
#include "tst_soundbundle.moc"
