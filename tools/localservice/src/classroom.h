#pragma once
// The teacher's side of the live rooms: the state of each class (phase, teacher
// video, open question, link-mic), the chat feed that the service's chat page
// reads (classroom commands travel that road), and the journal the teacher
// console shows (what students did and what the teacher sent). Any thread; the
// chat page's long poll waits here.

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace localservice {

struct ClassState {
    enum class Phase { Waiting, Live, Over };
    Phase phase = Phase::Waiting;
    bool teacherInRoom = false;
    bool teacherVideo = false;
    QString openQuestionId;
    QStringList correctSelection; // selection codes of the right answer
    QString redEnvelopeId;
    QList<qint64> drewRedEnvelope; // students who drew the current envelope
    QList<qint64> signedIn;
    QString linkMic = QStringLiteral("none"); // none, invited, onMic
    qint64 linkMicStudent = 0;                // the student invited or on the microphone
    // Whose stream the class follows: "teacher", or "sub_class_manager" once a
    // head-teacher lesson was handed over to the counselor.
    QString pushStreamStatus = QStringLiteral("teacher");
    QJsonObject toJson() const;
    static QString phaseName(Phase phase);
};

class Classroom
{
public:
    static constexpr int kMaxChatMessagesPerRoom = 500;
    static constexpr int kMaxJournalEntries = 2000;

    // Where the phase of each class and the teacher's presence and video are
    // kept, so a service started again on the same data folder (after a crash,
    // say) goes on with the classes under way: read now, written at each change.
    void keepStatesIn(const QString &file);

    ClassState state(const QString &liveRoomId) const;
    template <class Change>
    ClassState change(const QString &liveRoomId, Change change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ClassState &state = m_states[liveRoomId];
        change(state);
        storeLocked();
        return state;
    }

    // A message for the room's chat page; returns its sequence number.
    qint64 postToChat(const QString &liveRoomId, const QJsonObject &message);
    // Messages after `after`, waiting up to timeoutMs for the first one. next is
    // the number to ask after next time. A negative `after` answers at once with
    // no message and the number to start from (a page joining late sees no old
    // commands).
    QJsonArray waitForChat(const QString &liveRoomId, qint64 after, int timeoutMs, qint64 *next);

    // One line of the console's journal: who did what.
    void note(const QString &liveRoomId, const QString &who, const QString &what,
              const QJsonObject &detail = QJsonObject());
    QJsonArray journalAfter(qint64 after, qint64 *next) const;
    // Entries of the journal whose "what" is the given text, for tests.
    QJsonArray journalOf(const QString &what) const;

    // The live room a student entered last (0 rooms: empty).
    void setStudentRoom(qint64 tmId, const QString &liveRoomId);
    QString studentRoom(qint64 tmId) const;

    // Wakes every waiting poll; later polls answer at once.
    void shutdown();

private:
    void storeLocked() const;

    struct ChatEntry {
        qint64 seq;
        QJsonObject message;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_chatChanged;
    QMap<QString, ClassState> m_states;
    QMap<qint64, QString> m_studentRooms;
    QMap<QString, std::deque<ChatEntry>> m_chat;
    std::deque<QJsonObject> m_journal;
    qint64 m_nextChatSeq = 1;
    qint64 m_nextJournalSeq = 1;
    bool m_stopping = false;
    QString m_storeFile;
};

} // namespace localservice
