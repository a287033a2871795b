#pragma once

#include "classkit_export.h"

#include <QString>

// What one SEI text of a recorded lesson asks for, read once: an object with a
// "type" text and, for some types, a "data" member (any "data" but an object
// reads as {}). Every program that replays a lesson's events reads its texts
// here; what it then replays is its own. Anything else is kind None.
struct CLASSKIT_EXPORT PlaybackSei
{
    enum Kind {
        None,          // not a message, or a type no program replays
        ProblemStart,  // "PROBLEM_START": payload is the question
        ProblemEnd,    // "PROBLEM_END"
        TestStart,     // "START_TEST_PAPER": payload is the test
        TestEnd,       // "END_TEST_PAPER" or "EMPTY_SEI"
        EnvelopeStart, // "START_SEND_COIN": envelopeId names it
        EnvelopeEnd,   // "END_SEND_COIN"
    };
    // Whether a message without "data" counts.
    enum class Data {
        Required, // the client's reading: no "data", no message
        Optional, // the frame's: "type" is enough, "data" reads as {}
    };

    // The longest text read; a longer one is dropped unread (a replayed event
    // is a few hundred bytes, the engine hands on whatever the stream holds).
    static constexpr int kMaxTextLength = 64 * 1024;
    // A log line shows this much of a text.
    static constexpr int kLoggedChars = 512;

    static PlaybackSei read(const QString &text, Data data = Data::Required);
    // The part of a text a log line shows.
    static QString logged(const QString &text) { return text.left(kLoggedChars); }

    Kind kind = None;
    QString payload;    // compact JSON of "data"
    QString envelopeId; // "data"/"id" as text
};
