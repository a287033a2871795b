#pragma once
// What the service knows of the recorded lesson every recorded entry plays:
// the question and red envelopes its clip replays (from the clip's SEI
// messages, so both stay in step), the envelope handed out before the
// recording's first one, the teacher's marks and the chat as it ran. Fixed
// content, any thread.

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace localservice {

class DemoData;
class Records;

class RecordedLesson
{
public:
    struct Question {
        QString problemId;
        qint64 shotTimeMs = 0;
        QStringList correctSelection; // selection codes, sorted ("2" for B)
    };
    struct Envelope {
        QString redEnvelopeId;
        qint64 shotTimeMs = 0;
        bool handedOutBefore = false; // every student has it already
    };
    struct Mark {
        qint64 shotTimeMs = 0;
        QString annotation; // empty: the time shows
    };
    struct ChatLine {
        int second = 0;
        QString from;
        QString role; // "teacher" or "student"
        QString text;
    };

    static QList<Question> questions();
    static QList<Envelope> envelopes();
    static QList<Mark> teacherMarks();
    // A mark of a user who is neither the teacher nor a student (the assistant),
    // on the lessons opened with their marks: the players show none of it.
    static Mark assistantMark();
    static QList<ChatLine> chat(const DemoData &data);

    // The replayed question of this id, if the clip has one.
    static bool question(const QString &problemId, Question *question);
    // Whether the clip replays an envelope of this id.
    static bool isReplayedEnvelope(const QString &redEnvelopeId);
    // The live room the recording was made in.
    static QString liveRoomOf(qint64 lessonId);

    // What the student did with the replays, from the records: a question's
    // result (0 unanswered, 1 right, 2 wrong: the last answer counts) and
    // whether an envelope has been received.
    static int answerResultOf(const Records &records, qint64 tmId, const QString &problemId);
    static bool receivedBy(const Records &records, qint64 tmId, const Envelope &envelope);
};

} // namespace localservice
