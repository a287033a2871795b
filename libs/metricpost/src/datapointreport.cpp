/*
 * Posts one user action, such as joining a live room, from a thread of its own so that the caller
 * does not wait for the network. startReport checks the address, builds the object and starts it;
 * run makes the post, and the finished signal then has the object deleted. A shared counter tells
 * how many reports started this way have not yet reached the end of run.
 */
#include "datapointreport.h"

#include "appdatamanager.h"
#include "metricpostlogging.h"
#include "network.h"
#include "appproperties.h"
#include "jsonutil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

#include <atomic>
#include <memory>

namespace {

// Atomic because startReport raises it on the calling thread and run lowers it on the reporting
// one.
std::atomic<int> g_underWay{0};

} // namespace

// No parent is set, so no owner can delete the thread while it runs. The ids are copied here, on
// the creating thread, and run works from the copy.
DataPointReport::DataPointReport(QObject *parent, ReportType reportType, const QString &url)
    : QThread(nullptr)
    , m_url(url)
    , m_reportType(reportType)
{
    Q_UNUSED(parent)
    const ClassInfo &classInfo = AppDataManager::getInstance()->getClassInfo();
    m_classIds.classId = classInfo.classId;
    m_classIds.lessonId = classInfo.lessonId;
    m_classIds.productId = classInfo.productId;
}

DataPointReport::~DataPointReport()
{
    // Never destroyed while running: deleteLater comes after finished.
    wait();
}

void DataPointReport::startReport(QObject *owner, ReportType reportType)
{
    startReport(owner, reportType, QJsonObject());
}

void DataPointReport::startReport(QObject *owner, ReportType reportType, const QJsonObject &configure)
{
    const QString url = AppProperties::liveActionReport.get();
    // Nowhere to post: no thread is started for a request that cannot leave.
    const QUrl address(url);
    // The host is checked as well because relative text such as "a/b" is a valid QUrl without one.
    if (!address.isValid() || address.host().isEmpty()
        || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
        qCDebug(lcMetricpost) << "data point" << actionType(reportType) << "not posted: no usable address";
        return;
    }
    auto *point = new DataPointReport(owner, reportType, url);
    // A non-empty configure replaces all three ids; it is not merged with those taken from the
    // class info.
    if (!configure.isEmpty())
        point->setConfigure(configure);
    // Connected before start, so that even a very short run cannot finish unnoticed and leave the
    // object behind.
    connect(point, &QThread::finished, point, &QObject::deleteLater);
    point->m_counted = true;
    // Raised before start, or run could lower the count first. m_counted keeps an object run
    // without startReport from lowering it.
    g_underWay.fetch_add(1);
    point->start(QThread::InheritPriority);
}

int DataPointReport::underWay()
{
    return g_underWay.load();
}

void DataPointReport::setConfigure(const QJsonObject &configure)
{
    m_classIds.classId = JsonUtil::toInt64(configure.value(QStringLiteral("classId")));
    m_classIds.lessonId = JsonUtil::toInt64(configure.value(QStringLiteral("lessonId")));
    // The product id is called "goodsId" in JSON, here and in getPostData.
    m_classIds.productId = JsonUtil::toInt64(configure.value(QStringLiteral("goodsId")));
}

QString DataPointReport::actionType(ReportType reportType)
{
    switch (reportType) {
    case JoinLiveRoom: return QStringLiteral("join_live_room");
    case QuitLiveRoom: return QStringLiteral("quit_live_room");
    case LianmaiStart: return QStringLiteral("lianmai_start");
    case LianmaiEnd: return QStringLiteral("lianmai_end");
    case Answer: return QStringLiteral("answer");
    case SwitchBackstage: return QStringLiteral("switch_backstage");
    case BackFrontdesk: return QStringLiteral("back_frontdesk");
    }
    return QString();
}

QString DataPointReport::getPostData() const
{
    const QJsonObject body{
        {QStringLiteral("actionType"), actionType(m_reportType)},
        {QStringLiteral("classId"), m_classIds.classId},
        {QStringLiteral("goodsId"), m_classIds.productId},
        {QStringLiteral("lessonId"), m_classIds.lessonId},
    };
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

bool DataPointReport::postDataPointReport()
{
    // Outside run (a direct call) a request object of the moment serves.
    std::unique_ptr<NetWork> own;
    // Set only while run is working.
    NetWork *netWork = m_netWork;
    if (!netWork) {
        own = std::make_unique<NetWork>();
        own->getHttpHeader();
        netWork = own.get();
    }
    QByteArray reply;
    if (!netWork->post(m_url, getPostData(), reply))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    // A point the service took is news, not an alarm; one it answered with a
    // code of its own is worth a warning.
    const QJsonValue code = document.object().value(QStringLiteral("code"));
    if (document.isObject() && code.isDouble() && code.toInt() == 0)
        qCInfo(lcMetricpost).noquote() << "数据打点：" << QString::fromUtf8(reply);
    else
        qCWarning(lcMetricpost).noquote() << "数据打点：" << QString::fromUtf8(reply);
    // True means that the reply was JSON, not that the service accepted the point: a code of 5 is
    // logged as a warning and still returns true.
    return true;
}

void DataPointReport::run()
{
    // Created, used and deleted on this thread.
    std::unique_ptr<NetWork> netWork = std::make_unique<NetWork>();
    netWork->getHttpHeader();
    m_netWork = netWork.get();
    postDataPointReport();
    // Cleared before the object goes, so the member never points at a deleted NetWork.
    m_netWork = nullptr;
    netWork.reset();
    emit resultReady(QString());
    // Lowered after resultReady, as the last step of run; the thread itself may still be finishing
    // when the count reaches 0.
    if (m_counted)
        g_underWay.fetch_sub(1);
}
