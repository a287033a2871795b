#pragma once

#include "metricpost_export.h"

#include <QJsonObject>
#include <QString>
#include <QThread>

class NetWork;

// One behaviour data point (joined or left a live room, link-mic start or end,
// an answer, the window to the background and back), posted once on a thread
// of its own. The class ids are copied on the creating thread, so a class
// entered meanwhile does not change what is sent. Started with start(), it
// deletes itself once its thread has ended when its finished signal is
// connected to deleteLater (startReport does both).
class METRICPOST_EXPORT DataPointReport : public QThread
{
    Q_OBJECT
public:
    // A fixed type: any int a caller passes is a value of it (unknown ones post no action).
    enum ReportType : int {
        JoinLiveRoom = 0,
        QuitLiveRoom = 1,
        LianmaiStart = 2,
        LianmaiEnd = 3,
        Answer = 4,
        SwitchBackstage = 5,
        BackFrontdesk = 6,
    };
    Q_ENUM(ReportType)

    // parent is not used: the thread object has none, so that it can delete itself.
    DataPointReport(QObject *parent, ReportType reportType, const QString &url);
    ~DataPointReport() override;

    // The callers' one road: a data point to the endpoint in the application
    // property liveActionReport, deleting itself when done. Without a usable
    // http(s) address there nothing is started.
    static void startReport(QObject *owner, ReportType reportType);
    // The same with the class's ids given (setConfigure): the frame keeps its
    // class in application properties, not in the signed-in user's class.
    static void startReport(QObject *owner, ReportType reportType, const QJsonObject &configure);
    // The points startReport started whose thread is still posting (and may still
    // log): whoever ends what those lines go to waits until none is left.
    static int underWay();

    // The "actionType" text of a type; empty for an unknown one.
    static QString actionType(ReportType reportType);

    // The ids posted, in place of those copied at construction: "classId",
    // "lessonId" and "goodsId", each a number or a text of digits (anything else
    // posts 0). Before start().
    void setConfigure(const QJsonObject &configure);

    // One post of the body; true when the service answered with a JSON document.
    bool postDataPointReport();
    QString getPostData() const;

signals:
    // An empty text once run has ended.
    void resultReady(const QString &result);

protected:
    void run() override;

private:
    struct ClassIds
    {
        qint64 classId = 0;
        qint64 lessonId = 0;
        qint64 productId = 0;
    };

    NetWork *m_netWork = nullptr;
    bool m_counted = false; // started by startReport: counted in underWay until run ends
    QString m_url;
    ReportType m_reportType;
    ClassIds m_classIds;
};
