#pragma once

// The updater's own HTTP client (not the base library's): streams the update
// package into the updater's folder and fetches its detached signature, over
// https only, with the server's certificate verified and redirects refused.
// Results travel as heap message maps through readyRead; the receiver deletes
// them:
//   "onDownloadProgress"  "result" 0, "bytesReceived", "bytesTotal" (64-bit; total -1 when unknown)
//   "onFinishedPackage"   "result" 0 complete, 1 failed (any partial file is gone)
//   "onFinishedSignature" "result" 0 with "data" (the signature bytes), 1 failed
//   the request type      "result" 0, or 1 with "data" "QNetworkReply::NetworkError" (getData, fetchData)

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class QFile;
class QHttpMultiPart;

namespace updater {

class HttpUtil : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBlockingTimeoutMs = 30000;
    // A package download that receives nothing for this long has failed.
    static constexpr int kStallTimeoutMs = 60000;
    static constexpr int kMaxSignatureBytes = 4096;

    static HttpUtil *getInstance();
    explicit HttpUtil(QObject *parent = nullptr);
    ~HttpUtil() override;

    // A PEM file of certificates to trust besides the system's.
    void setExtraCaFile(const QString &caFile) { m_extraCaFile = caFile; }
    void setStallTimeoutMs(int timeoutMs) { m_stallTimeoutMs = timeoutMs; }

    // Starts the download of the package to the updater's folder under the
    // application property "packetName"; returns an empty array, the outcome
    // arrives as "onFinishedPackage".
    QByteArray downloadPackage(const QString &address);
    // Fetches the package's detached signature; the outcome arrives as
    // "onFinishedSignature".
    void downloadSignature(const QString &address);

    // Blocking POST and GET with a kBlockingTimeoutMs limit; the reply body or
    // an empty array.
    QByteArray getData(const QNetworkRequest &request, QHttpMultiPart *multiPart);
    QByteArray fetchData(const QString &type, const QNetworkRequest &request);

    QString packageFilePath() const;

signals:
    void readyRead(const QVariantMap *message);

public slots:
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onReadyReadPackage();
    void onFinishedPackage();
    void onFinishedSignature();

private:
    QNetworkRequest secureRequest(const QUrl &url) const;
    void emitMessage(const QString &type, int result, const QVariantMap &extra = {});
    void failPackage(const QString &why);
    void discardPackageFile();
    QNetworkReply *waitFor(QNetworkReply *reply);

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_downloadReply;
    QPointer<QNetworkReply> m_signatureReply;
    QString m_requestType;
    std::unique_ptr<QFile> m_packageFile;
    qint64 m_bytesWritten = 0;
    QString m_packageFailure;
    QString m_extraCaFile;
    int m_stallTimeoutMs = kStallTimeoutMs;
};

} // namespace updater
