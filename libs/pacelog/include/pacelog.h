#pragma once

#include "pacelog_export.h"
#include "postersequence.h"
#include "reporttokenroad.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

class NetWork;

// Posts the watched ranges of a recorded video for a host that creates it,
// on the report-token road of the standalone posters (ReportTokenRoad): a
// token first comes from the token endpoint, then each post carries the token
// of the previous reply. The class identity comes from the host's
// configuration ("classId", "lessonId", "productId", 64-bit numbers), never
// from application state. Synchronous, on the poster's thread, one post at a
// time (PosterSequence); setConfigure called from another thread is handed
// over queued, so a new lesson lands between two posts, never within one. No
// token reaches a log line.
class PACELOG_EXPORT Pacelog : public QObject
{
    Q_OBJECT
public:
    struct VideoCreditInfo
    {
        int rewardCreditPoint = 0;
        QString rewardPromptTitle;
        bool rewardResult = false;
    };

    // A token of fewer characters counts as none.
    static constexpr int kMinTokenLength = ReportTokenRoad::kMinTokenLength;

    Pacelog(const QString &postUrl, const QString &tokenUrl);
    ~Pacelog() override;

    // Prepares the request headers, stores the configuration and forgets both
    // stored replies, so the next post starts with a new token.
    void setConfigure(const QJsonObject &configure);
    // From any thread: the poster's thread ends once what was handed over before has gone.
    void quitThreadAfterPosts() { m_sequence.quitThreadAfterPosts(this); }

signals:
    // After a successful post whose reply carries a reward.
    void sigVideoCreditInfo(const Pacelog::VideoCreditInfo &info);

public slots:
    // One post of the host's ranges, fetching a token first when none is
    // held. Asked during a post, it follows that post (and answers false).
    bool postPacelog(const QJsonArray &ranges);
    bool getFirstPostToken();
    QString getPostData(const QJsonArray &ranges);

private:
    void applyConfigure(const QJsonObject &configure);
    bool postNow(const QJsonArray &ranges);

    ReportTokenRoad m_tokenRoad;
    PosterSequence m_sequence;
    QJsonObject m_configure;
    NetWork *m_netWork = nullptr;
    QString m_tokenUrl;
    QString m_postUrl;
    VideoCreditInfo m_creditInfo;
};

Q_DECLARE_METATYPE(Pacelog::VideoCreditInfo)
