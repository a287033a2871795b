#pragma once
// Tells when the client has nothing under way on the GUI thread: every
// request it sent there was answered and let go, so the server counted it.
// Include only where HttpUtil is linked.

#include "httputil.h"

#include <QNetworkReply>
#include <QTest>

namespace AnsweredRequests {

inline bool wait(int timeoutMs = 10000)
{
    return QTest::qWaitFor([] { return HttpUtil::getInstance()->findChildren<QNetworkReply *>().isEmpty(); },
                           timeoutMs);
}

} // namespace AnsweredRequests
