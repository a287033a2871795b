#pragma once

#include "foundation_export.h"
#include "postersequence.h"
#include "reporttokenroad.h"

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

class NetWork;

// The second-screen live window's progress poster: each postLiveProgress
// posts the lesson's live progress (docs/service-api.md, "Live and playback
// progress") with the report-token road of the standalone posters, and a
// reply that carries credit (points and a title) is announced with sigLiveCreditInfo. The lesson
// comes from the host (setConfigure), never from application state.
//
// Lives on a thread of its own: the posts are synchronous on it, the credit
// signal is emitted there, one post at a time (PosterSequence).
// setConfigure called from another thread is handed over queued, so a new
// lesson lands between two posts, never within one.
class FOUNDATION_EXPORT LiveProgress : public QObject
{
    Q_OBJECT
public:
    // A credit the service granted for the watching.
    struct LiveCreditInfo
    {
        int creditPoint = 0;
        QString liveRoomId;  // the room the credit was earned in
        QString promptTitle; // the text the student is shown
        bool rewardResult = false;
    };

    LiveProgress(const QString &progressUrl, const QString &tokenUrl);
    ~LiveProgress() override;

    // The lesson: "classId", "lessonId", "productId" (numbers or decimal
    // texts; anything else posts 0) and "liveRoomId" (text). The next post
    // fetches a new token.
    void setConfigure(const QJsonObject &lessonInfo);
    QJsonObject configure() const { return m_configure; }

    // The body the next post sends.
    QString getPostData() const;
    // From any thread: the poster's thread ends once what was handed over before has gone.
    void quitThreadAfterPosts() { m_sequence.quitThreadAfterPosts(this); }

signals:
    void sigLiveCreditInfo(const LiveProgress::LiveCreditInfo &info);

public slots:
    // One post: a token first when none is held. True once the service took
    // it; a failure is logged ("直播进度上报出错") and changes nothing. Asked
    // during a post, it follows that post (and answers false).
    bool postLiveProgress();

private:
    void applyConfigure(const QJsonObject &lessonInfo);
    bool postNow();

    NetWork *m_netWork = nullptr;
    QString m_postUrl;
    QString m_tokenUrl;
    QJsonObject m_configure;
    ReportTokenRoad m_tokenRoad;
    PosterSequence m_sequence;
};

Q_DECLARE_METATYPE(LiveProgress::LiveCreditInfo)
