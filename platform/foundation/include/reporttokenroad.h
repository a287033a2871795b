#pragma once

#include "foundation_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class NetWork;

// The report-token road of the standalone progress posters (a recorded
// lesson's watched ranges, a live lesson's progress): a token comes from the
// token endpoint first; each post then carries the token of the previous
// successful reply, the first one the token reply's "reportToken". Starting
// again (a new lesson) forgets both replies. No token reaches a log line.
// Used on one thread at a time: the poster's.
class FOUNDATION_EXPORT ReportTokenRoad
{
public:
    // A token of fewer characters counts as none.
    static constexpr int kMinTokenLength = 6;

    enum class PostResult { Posted, TransportFailed, Unparsable, Refused };

    // The next post fetches a new token.
    void reset();
    bool hasToken() const { return !m_tokenReply.isEmpty(); }

    // GET of tokenUrl; true once a token is held. A reply whose "code" is not
    // 0 is logged at debug level after refusalLabel (its token masked).
    bool fetch(NetWork &network, const QString &tokenUrl, const char *refusalLabel);

    // What the next post carries: the token and the serial number of this watching.
    QString token() const;
    qint64 playSerialNum() const;

    // POST of body to url. Posted keeps the reply (its token goes with the
    // next post) and gives it in reply; a refused reply ("code" not 0) leaves
    // the kept one as it was. rawReply is what came, for the caller's log line.
    PostResult post(NetWork &network, const QString &url, const QString &body, QJsonObject *reply,
                    QByteArray *rawReply);

    // The reply text with every token masked, for a log line.
    static QString loggable(const QByteArray &text);

private:
    QJsonObject m_tokenReply;
    QJsonObject m_lastPostReply;
};
