#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class NoninteractiveManager;

// The one receiver of the video engine's signals in this library: the length,
// time and position go to the window that plays, chosen by the study type
// (the second-screen windows' control logic under 2 and 3, with the engine's
// errors),
// and the SEI texts of a three-split recording replay the class's events
// (questions through the facade, the classroom test and red envelopes on the
// three-split window). A window that was never created receives nothing.
// GUI thread; it keeps no state between calls.
class VlcEventManager : public QObject
{
    Q_OBJECT
public:
    // The facade is taken from parent (null when parent is something else).
    explicit VlcEventManager(QObject *parent = nullptr);
    ~VlcEventManager() override;

    // What one SEI text asks for, read once: an object with a "type" text
    // and a "data" member (any other "data" reads as {}); kind None for
    // anything else.
    struct SeiMessage
    {
        enum Kind {
            None,           // not a message, or a type this client does not replay
            ProblemStart,   // "PROBLEM_START": payload is the question
            ProblemEnd,     // "PROBLEM_END"
            TestStart,      // "START_TEST_PAPER": payload is the test
            TestEnd,        // "END_TEST_PAPER" or "EMPTY_SEI"
            EnvelopeStart,  // "START_SEND_COIN": envelopeId names it
            EnvelopeEnd,    // "END_SEND_COIN"
        };
        Kind kind = None;
        QString payload;    // compact JSON of "data"
        QString envelopeId; // "data"/"id" as text
    };
    static SeiMessage readSei(const QString &text);

    // The longest SEI text read; a longer one is dropped unread (a replayed
    // event is a few hundred bytes, the engine hands on whatever the stream holds).
    static constexpr int kMaxSeiTextLength = 64 * 1024;
    // The countdown a replayed red envelope starts from, in seconds.
    static constexpr int kReplayedEnvelopeSeconds = 10;

public slots:
    void onLoadingVideoFinish(qint64 total);
    void onCurrentTime(qint64 currentTime);
    void onPositionChanged(float pos);
    void onVlcSeiData(QString data);
    // Under study type 2 the live bar's (a line that cannot play, or a stream
    // that broke off); under 3 the playback window's. The facade judges its own.
    void onErrorEncountered();

private:
    // Hands the signal to the window of the study type that plays (1 the
    // whole-body window, 5 and 7 the three-split one), or to the control
    // logic of the second-screen window (2 live, 3 playback), when it exists.
    template <typename Deliver>
    void toPlayingWindow(const Deliver &deliver);

    NoninteractiveManager *m_noninteractiveManager = nullptr;
};
