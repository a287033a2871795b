#pragma once

#include "components_export.h"

#include "danmulive.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QRegion>
#include <QStringList>

// The barrage layer of a recorded lesson: the lesson's chat as it ran, each
// second's messages flying across the video when the player reaches that
// second (sigUpdateDanmuPlayBackData), as plain text in lanes like the live
// barrage. start fetches the lesson's recorded barrage once; a reply that
// fails or does not parse gives no messages, odd entries are left out. Each
// message flies on a dark band of its own and the layer lets only those bands
// through (its shape), so it shows over the video with or without a
// compositing manager. The settings button opens the panel (opacity, speed,
// only the teachers' messages). GUI thread only.
class COMPONENTS_EXPORT DanmuPlayBack : public DanmuLive
{
    Q_OBJECT
    // Where the messages fly now, in the layer's coordinates.
    Q_PROPERTY(QRect shownRect READ shownRect)
public:
    // Over rect of parent (the video area), in parent's coordinates.
    DanmuPlayBack(const QRect &rect, QWidget *parent, QAbstractButton *settingsButton);
    ~DanmuPlayBack() override;

    // Reads the lesson's recorded barrage again (the application property
    // playbackBarrageUrl) and lets the messages fly from the next second the
    // player reaches; show: the layer shows while messages fly. False when no
    // request could be made (no address), the layer running all the same.
    bool start(qint64 lessonId, bool show);
    // Hides the layer and stops the flight; clear drops what flies and waits.
    bool stop(bool clear);
    // The flight stands still while the lesson is paused, and goes on.
    void pause();
    void play();
    bool isPaused() const { return isFlightHeld(); }
    // 0 every message, 1 only the teachers' (DanmuLive::MessageType); other
    // values change nothing.
    void setShowMessage(int type);
    // The player's window was mapped again: the layer takes its place above it.
    void setLayoutMapped();

    // The lesson read by the last start, and what its barrage held.
    qint64 lessonId() const { return m_lessonId; }
    bool isLoaded() const { return m_loaded; }
    int messageCount() const { return m_messageCount; }
    // The last second the player reported; -1 before the first.
    int lastSecond() const { return m_lastSecond; }
    // The layer's shape: the bands of the messages that fly now.
    QRegion shownRegion() const { return m_shown; }
    QRect shownRect() const { return m_shown.boundingRect(); }

    // A jump of more than this many seconds forward (or any jump back) shows
    // only the new second's messages, not those jumped over.
    static constexpr int kCatchUpSeconds = 2;
    // A message's band reaches this far around its text.
    static constexpr int kBandMargin = 6;
    // The reply is read up to this size.
    static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;

signals:
    // The player reached seconds (the second argument is not read): the
    // messages of the seconds since the last one fly.
    void sigUpdateDanmuPlayBackData(int seconds, bool unused);
    // The lesson's barrage was read (messages, 0 after a failed request).
    void barrageLoaded(int messages);

protected:
    void flightMoved() override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onSecond(int seconds, bool unused);

private:
    void launchSecond(int second);
    // The dark band a message flies on, in the layer's coordinates.
    QRect bandOf(const Flying &message) const;
    // The band with its text, drawn once per message.
    QPixmap pictureOf(const Flying &message);
    void readReply(quint64 generation, int result, const QByteArray &reply);

    // A message ready for the layer: its text as DanmuLive reads it.
    QMap<int, QStringList> m_bySecond;
    qint64 m_lessonId = 0;
    quint64 m_generation = 0;
    bool m_loaded = false;
    bool m_showLayer = true;
    int m_messageCount = 0;
    int m_lastSecond = -1;
    QRegion m_shown;
    QHash<QString, QPixmap> m_pictures;
};
