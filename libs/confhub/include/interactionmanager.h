#pragma once

#include "confhub_export.h"

#include "rtctypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// State of the running in-class interaction: the link-mic invitation and the
// student's hand, the last question, the open red envelopes and the answer
// clock. A plain store: it checks nothing and emits nothing. GUI thread only.
class CONFHUB_EXPORT InteractionManager : public QObject
{
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit InteractionManager(QObject *parent = nullptr);
    ~InteractionManager() override;

    bool getInitiativeHandUp() const { return m_initiativeHandUp; }
    void setInitiativeHandUp(bool value) { m_initiativeHandUp = value; }
    bool getInitiativeHangup() const { return m_initiativeHangup; }
    void setInitiativeHangup(bool value) { m_initiativeHangup = value; }
    QString getInteractionId() const { return m_interactionId; }
    void setInteractionId(const QString &id) { m_interactionId = id; }
    QString getLastProblemId() const { return m_lastProblemId; }
    void setLastProblemId(const QString &id) { m_lastProblemId = id; }
    MediaType getMediaType() const { return m_mediaType; }
    void setMediaType(MediaType type) { m_mediaType = type; }
    SpeakMode getSpeakType() const { return m_speakType; }
    void setSpeakType(SpeakMode type) { m_speakType = type; }
    VideoInteractiveStatus getVideoInteractiveStatus() const { return m_videoInteractiveStatus; }
    void setVideoInteractiveStatus(VideoInteractiveStatus status) { m_videoInteractiveStatus = status; }
    QString getVideoProportion() const { return m_videoProportion; }
    void setVideoProportion(const QString &proportion) { m_videoProportion = proportion; }

    QStringList getRedEnvelopeList() const { return m_redEnvelopeIds; }
    void setRedEnvelopeList(const QStringList &ids) { m_redEnvelopeIds = ids; }
    // A duplicate is appended again.
    void addRedEnvelopeId(const QString &id);
    // Removes the first occurrence only.
    void removeRedEnvelopeId(const QString &id);
    void clearEnvelopeIdList();

    // Starts the answer clock when a question opens.
    void begainAnswer();
    // Whole seconds since the last begainAnswer, rounded down; 0 before any.
    quint64 endAnswer() const;

    // Test hook: the clock behind the answer duration.
    void setClock(Clock clock);

private:
    bool m_initiativeHangup = false;
    QString m_videoProportion;
    qint64 m_answerStartMs = -1;  // -1: the clock was never started
    QString m_lastProblemId;
    SpeakMode m_speakType = SpeakModeSingle;
    MediaType m_mediaType = MediaTypeAudioVideo;
    QString m_interactionId;
    VideoInteractiveStatus m_videoInteractiveStatus = VideoInteractiveNone;
    QStringList m_redEnvelopeIds;
    bool m_initiativeHandUp = false;
    Clock m_clock;
};
