/*
 * Holds the state of each class, a chat feed per room and one journal, all in memory behind a
 * single mutex. Chat messages and journal entries get growing sequence numbers; a reader passes
 * back the last number it saw and receives what came later, so nothing about readers is kept here.
 * Chat readers sleep on a condition variable that posting and shutdown signal, while journal
 * readers return at once. Part of the class state is mirrored to a JSON file, which keepStatesIn
 * loads and storeLocked rewrites.
 */
#include "classroom.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <chrono>

namespace localservice {

QString ClassState::phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Waiting: return QStringLiteral("waiting");
    case Phase::Live: return QStringLiteral("live");
    case Phase::Over: return QStringLiteral("over");
    }
    // Reached only by a value outside the enum; such a phase reads as a class that has not begun.
    return QStringLiteral("waiting");
}

QJsonObject ClassState::toJson() const
{
    return {{QStringLiteral("phase"), phaseName(phase)},
            {QStringLiteral("teacherInRoom"), teacherInRoom},
            {QStringLiteral("teacherVideo"), teacherVideo},
            {QStringLiteral("openQuestionId"), openQuestionId},
            {QStringLiteral("redEnvelopeId"), redEnvelopeId},
            {QStringLiteral("linkMic"), linkMic},
            {QStringLiteral("pushStreamStatus"), pushStreamStatus}};
}

void Classroom::keepStatesIn(const QString &file)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_storeFile = file;
    // The chat feed's numbers go on growing across starts, so a chat page that
    // read up to a number of the service before keeps reading this one's.
    m_nextChatSeq = qMax(m_nextChatSeq, QDateTime::currentMSecsSinceEpoch());
    QFile stored(file);
    // Without a file the states stay as they are. The path is already set, so the next change
    // creates the file.
    if (!stored.open(QIODevice::ReadOnly))
        return;
    const QJsonObject rooms = QJsonDocument::fromJson(stored.readAll()).object();
    for (auto it = rooms.constBegin(); it != rooms.constEnd(); ++it) {
        const QJsonObject kept = it.value().toObject();
        // Only three fields come back; the open question, red envelope and link-mic of a new entry
        // keep their defaults.
        ClassState &state = m_states[it.key()];
        const QString phase = kept.value(QStringLiteral("phase")).toString();
        // The texts must match phaseName, which wrote them. Unknown or missing text gives Waiting.
        state.phase = phase == QLatin1String("live")   ? ClassState::Phase::Live
                      : phase == QLatin1String("over") ? ClassState::Phase::Over
                                                       : ClassState::Phase::Waiting;
        state.teacherInRoom = kept.value(QStringLiteral("teacherInRoom")).toBool();
        state.teacherVideo = kept.value(QStringLiteral("teacherVideo")).toBool();
    }
}

// The caller must hold m_mutex: it is not recursive, so locking it again here would deadlock.
void Classroom::storeLocked() const
{
    if (m_storeFile.isEmpty())
        return;
    QJsonObject rooms;
    for (auto it = m_states.constBegin(); it != m_states.constEnd(); ++it) {
        rooms.insert(it.key(), QJsonObject{{QStringLiteral("phase"), ClassState::phaseName(it->phase)},
                                           {QStringLiteral("teacherInRoom"), it->teacherInRoom},
                                           {QStringLiteral("teacherVideo"), it->teacherVideo}});
    }
    // QSaveFile writes a temporary file and swaps it in at commit, so a crash halfway leaves the
    // previous states readable.
    QSaveFile file(m_storeFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(rooms).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

ClassState Classroom::state(const QString &liveRoomId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown room yields a default state and is not added to the map, so asking never creates
    // a class.
    return m_states.value(liveRoomId);
}

qint64 Classroom::postToChat(const QString &liveRoomId, const QJsonObject &message)
{
    qint64 seq = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // One counter serves all rooms, so the numbers within a room ascend but may have gaps.
        seq = m_nextChatSeq++;
        std::deque<ChatEntry> &feed = m_chat[liveRoomId];
        feed.push_back({seq, message});
        while (int(feed.size()) > kMaxChatMessagesPerRoom)
            feed.pop_front();
    }
    // Waiters of all rooms share this one condition, so each must wake and check its own feed. The
    // lock is already released, so they need not queue behind this thread.
    m_chatChanged.notify_all();
    return seq;
}

QJsonArray Classroom::waitForChat(const QString &liveRoomId, qint64 after, int timeoutMs, qint64 *next)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (after < 0) {
        // A page that opens late starts after what is already there: old
        // commands are not replayed.
        const auto feed = m_chat.constFind(liveRoomId);
        *next = (feed != m_chat.constEnd() && !feed->empty()) ? feed->back().seq : 0;
        return QJsonArray();
    }
    // Runs with the lock held, before sleeping and after each wake-up. Looking at the last entry
    // is enough because numbers ascend within a feed.
    auto hasNews = [&] {
        if (m_stopping)
            return true;
        const auto feed = m_chat.constFind(liveRoomId);
        return feed != m_chat.constEnd() && !feed->empty() && feed->back().seq > after;
    };
    // The lock is released while sleeping. On a timeout the code below finds nothing newer and
    // returns an empty array with next equal to after.
    m_chatChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), hasNews);
    QJsonArray messages;
    qint64 last = after;
    // Looked up only after the wait, since the room's feed may have been created or trimmed
    // meanwhile. With after 20 and entries 19, 23 and 27, the reply holds 23 and 27 and next
    // becomes 27.
    const auto feed = m_chat.constFind(liveRoomId);
    if (feed != m_chat.constEnd()) {
        for (const ChatEntry &entry : *feed) {
            if (entry.seq <= after)
                continue;
            QJsonObject message = entry.message;
            message.insert(QStringLiteral("seq"), entry.seq);
            messages.append(message);
            last = entry.seq;
        }
    }
    *next = last;
    return messages;
}

void Classroom::note(const QString &liveRoomId, const QString &who, const QString &what, const QJsonObject &detail)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal.push_back({{QStringLiteral("seq"), m_nextJournalSeq++},
                         {QStringLiteral("atMs"), QDateTime::currentMSecsSinceEpoch()},
                         {QStringLiteral("liveRoomId"), liveRoomId},
                         {QStringLiteral("who"), who},
                         {QStringLiteral("what"), what},
                         {QStringLiteral("detail"), detail}});
    while (int(m_journal.size()) > kMaxJournalEntries)
        m_journal.pop_front();
}

// Numbers start at 1, so an after of 0 returns everything still kept. With nothing newer, next
// stays at after.
QJsonArray Classroom::journalAfter(qint64 after, qint64 *next) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray entries;
    qint64 last = after;
    for (const QJsonObject &entry : m_journal) {
        const qint64 seq = qint64(entry.value(QStringLiteral("seq")).toDouble());
        if (seq <= after)
            continue;
        entries.append(entry);
        last = seq;
    }
    *next = last;
    return entries;
}

QJsonArray Classroom::journalOf(const QString &what) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray entries;
    for (const QJsonObject &entry : m_journal) {
        if (entry.value(QStringLiteral("what")).toString() == what)
            entries.append(entry);
    }
    return entries;
}

void Classroom::setStudentRoom(qint64 tmId, const QString &liveRoomId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_studentRooms.insert(tmId, liveRoomId);
}

QString Classroom::studentRoom(qint64 tmId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_studentRooms.value(tmId);
}

void Classroom::shutdown()
{
    {
        // The flag is set under the lock so that a poll between testing its condition and falling
        // asleep cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_chatChanged.notify_all();
}

} // namespace localservice
