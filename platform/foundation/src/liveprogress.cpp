/*
 * Posts the progress of a live lesson and turns a reward in the reply into a signal. setConfigure
 * stores the lesson on the object's own thread; postLiveProgress then gets a report token if none
 * is held, builds the body from lesson and token, and sends it. Both run through m_sequence, as
 * they share m_configure and m_tokenRoad. The lesson has to be set first, or the body carries zero
 * ids.
 */
#include "liveprogress.h"

#include "foundationlogging.h"
#include "jsonutil.h"
#include "network.h"

#include <QJsonDocument>
#include <QThread>

LiveProgress::LiveProgress(const QString &progressUrl, const QString &tokenUrl)
    : QObject(nullptr)
    // A child: it moves to the poster's thread with it.
    , m_netWork(new NetWork(this))
    , m_postUrl(progressUrl)
    , m_tokenUrl(tokenUrl)
{
    // Queued connections can carry the signal's argument to another thread only once its type is
    // registered.
    qRegisterMetaType<LiveProgress::LiveCreditInfo>();
}

LiveProgress::~LiveProgress() = default;

void LiveProgress::setConfigure(const QJsonObject &lessonInfo)
{
    if (QThread::currentThread() != thread()) {
        // Queued behind the posts asked before it: none of them sees half a lesson.
        QMetaObject::invokeMethod(this, [this, lessonInfo] { applyConfigure(lessonInfo); }, Qt::QueuedConnection);
        return;
    }
    applyConfigure(lessonInfo);
}

void LiveProgress::applyConfigure(const QJsonObject &lessonInfo)
{
    m_sequence.run([this, lessonInfo] {
        m_netWork->getHttpHeader();
        m_configure = lessonInfo;
        // Token and serial number belong to the lesson before, so they are reset together with the
        // configuration.
        m_tokenRoad.reset();
        return true;
    });
}

// A missing or unreadable id is sent as 0, and a room id that is not a string as an empty text.
QString LiveProgress::getPostData() const
{
    auto id = [this](const char *key) { return JsonUtil::toInt64(m_configure.value(QLatin1String(key)), 0); };
    const QJsonValue room = m_configure.value(QLatin1String("liveRoomId"));
    const QJsonObject body{
        {QStringLiteral("classId"), id("classId")},
        {QStringLiteral("goodsId"), id("productId")},
        {QStringLiteral("lessonId"), id("lessonId")},
        {QStringLiteral("liveRoomId"), room.isString() ? room.toString() : QString()},
        {QStringLiteral("playSerialNum"), m_tokenRoad.playSerialNum()},
        {QStringLiteral("reportToken"), m_tokenRoad.token()},
    };
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

bool LiveProgress::postLiveProgress()
{
    return m_sequence.run([this] { return postNow(); });
}

bool LiveProgress::postNow()
{
    if (!m_tokenRoad.hasToken() && !m_tokenRoad.fetch(*m_netWork, m_tokenUrl, "直播进度上报出错=>")) {
        qCWarning(lcFoundation) << "直播进度上报出错: no report token";
        return false;
    }
    // Built only after the token step, because the body contains the token and the serial number.
    const QString body = getPostData();
    QJsonObject reply;
    QByteArray raw;
    const ReportTokenRoad::PostResult result = m_tokenRoad.post(*m_netWork, m_postUrl, body, &reply, &raw);
    qCDebug(lcFoundation).noquote() << "postLiveProgress" << ReportTokenRoad::loggable(body.toUtf8());
    if (result != ReportTokenRoad::PostResult::Posted) {
        qCWarning(lcFoundation).noquote() << "直播进度上报出错" << ReportTokenRoad::loggable(raw);
        return false;
    }
    // The reward comes as an object of its own or beside the token.
    QMap<QString, QVariant> read;
    // The return value is not needed: the keys have defaults even when the parse fails, giving 0
    // points and no title.
    JsonUtil::liveProgress(raw, &read);
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    const QJsonObject vo = data.value(QLatin1String("creditRewardVO")).toObject();
    LiveCreditInfo credit;
    credit.creditPoint = read.value(QStringLiteral("rewardCreditPoint")).toInt();
    credit.promptTitle = read.value(QStringLiteral("rewardPromptTitle")).toString();
    // An explicit result in the reward object wins, even a false one beside 5 points. Without it,
    // 5 points mean true and 0 false.
    credit.rewardResult = vo.contains(QLatin1String("rewardResult")) ? vo.value(QLatin1String("rewardResult")).toBool()
                                                                      : credit.creditPoint > 0;
    credit.liveRoomId = m_configure.value(QLatin1String("liveRoomId")).toString();
    // As the client's reporter: a credit to show has points and a title.
    if (credit.creditPoint > 0 && !credit.promptTitle.isEmpty())
        emit sigLiveCreditInfo(credit);
    // The post itself succeeded, whether or not a credit was emitted.
    return true;
}
