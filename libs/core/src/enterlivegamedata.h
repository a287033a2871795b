#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// The enter-live reply as the parser hands it over. Its two user lists are
// heap lists of heap maps; whatever the spread has not taken out is freed
// here, so a refused reply or a road that skips a list leaks nothing.
class EnterLiveReply
{
public:
    EnterLiveReply() = default;
    ~EnterLiveReply();
    EnterLiveReply(const EnterLiveReply &) = delete;
    EnterLiveReply &operator=(const EnterLiveReply &) = delete;

    QMap<QString, QVariant> *map() { return &m_map; }
    // Empty, or "rpco" other than 200.
    bool refused() const;

    QString text(const QString &key) const { return m_map.value(key).toString(); }
    int number(const QString &key) const { return m_map.value(key).toInt(); }

    // The list's elements, in order; the list is freed and its key removed.
    QList<QVariantMap> takeMapList(const QString &key, bool *present = nullptr);

private:
    QMap<QString, QVariant> m_map;
};

enum class LiveRoad { ThreeSplit, WholeBody };

// What the three-split road writes before it checks the reply: the game
// page's room data, the game settings and the game-link users.
void spreadEnterLiveGameData(EnterLiveReply &reply);

// Everything else of an accepted reply, over the application properties,
// ClassManager, AppDataManager and the real-time wrapper, in the order the
// readers expect; the live mode comes first.
void spreadEnterLiveRoomData(EnterLiveReply &reply, LiveRoad road);
