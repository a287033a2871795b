/*
 * Downloads an update package to disk and its signature into memory, and offers blocking requests
 * beside them. downloadPackage checks name and address and starts the transfer; onReadyReadPackage
 * appends bytes as they arrive, and onFinishedPackage judges the whole and reports it through
 * emitMessage. Until then the transfer's state sits in m_downloadReply, m_packageFile,
 * m_bytesWritten and m_packageFailure, so one package runs at a time and a newly started one
 * replaces it. The signature has its own reply pointer and can run alongside. getData and
 * fetchData wait in a nested event loop, during which the slots of other transfers keep running.
 */
#include "httputil.h"

#include "packagename.h"
#include "producttree.h"
#include "updatelogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace updater {

namespace {

const QString kDownloadProgress = QStringLiteral("onDownloadProgress");
const QString kFinishedPackage = QStringLiteral("onFinishedPackage");
const QString kFinishedSignature = QStringLiteral("onFinishedSignature");

QString errorName(QNetworkReply::NetworkError error)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

// Gives 0 when no HTTP answer came at all, since the attribute is then missing; the comparisons
// with 200 fail in that case too.
int httpStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// What a log line may show of an address: its query can carry a token.
QString forLog(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

bool isSecureAddress(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

// The application object must exist before the first call: it becomes the parent that deletes the
// instance.
HttpUtil *HttpUtil::getInstance()
{
    static HttpUtil *instance = new HttpUtil(QCoreApplication::instance());
    return instance;
}

HttpUtil::HttpUtil(QObject *parent)
    : QObject(parent)
{
}

// Cuts the replies off first so that their signals cannot reach a half-destroyed object.
// m_packageFile is set only while a download is unfinished, so a completed package stays on disk.
HttpUtil::~HttpUtil()
{
    if (m_downloadReply)
        m_downloadReply->disconnect(this);
    if (m_signatureReply)
        m_signatureReply->disconnect(this);
    discardPackageFile();
}

// Built anew from "packetName" on each call, so the property must stay the same from
// downloadPackage until the first bytes open the file.
QString HttpUtil::packageFilePath() const
{
    return ProductTree::updaterDir() + QLatin1Char('/') + qApp->property("packetName").toString();
}

QNetworkRequest HttpUtil::secureRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    // A redirect is not followed: a 302 comes back as status 302 and fails the check for 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Bytes as the server stores them, so their count can be checked against
    // the announced length.
    request.setRawHeader("Accept-Encoding", "identity");
    // Limits silence, not total time: a slow download goes on as long as bytes keep coming.
    request.setTransferTimeout(m_stallTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::SecureProtocols);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_extraCaFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(m_extraCaFile, QSsl::Pem);
        if (extra.isEmpty())
            qCWarning(lcUpdate).noquote() << "no certificate in" << m_extraCaFile;
        // setCaCertificates replaces the list, so the system's certificates have to be put in
        // again.
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    }
    request.setSslConfiguration(tls);
    return request;
}

void HttpUtil::emitMessage(const QString &type, int result, const QVariantMap &extra)
{
    auto *message = new QVariantMap(extra);
    // Inserted after the copy, so type and result win over equal keys in extra.
    message->insert(QStringLiteral("type"), type);
    message->insert(QStringLiteral("result"), result);
    emit readyRead(message);
}

QByteArray HttpUtil::downloadPackage(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    qCDebug(lcUpdate).noquote() << "下载安装包" << forLog(url);

    const QString name = qApp->property("packetName").toString();
    QString refusal;
    if (!PackageName::isAcceptable(name) || name != PackageName::fromAddress(address)) {
        refusal = QStringLiteral("package name refused: %1").arg(name);
    } else {
        // A file of that name from an earlier run is never taken for this package.
        const QString path = packageFilePath();
        const QFileInfo stale(path);
        // exists() follows links and is false for a dangling one, hence the isSymLink test;
        // QFile::remove deletes the link, not its target.
        if ((stale.exists() || stale.isSymLink()) && !QFile::remove(path))
            refusal = QStringLiteral("cannot remove the old %1").arg(path);
        else if (!isSecureAddress(url))
            refusal = QStringLiteral("packages come over https only");
    }
    if (!refusal.isEmpty()) {
        qCWarning(lcUpdate).noquote() << refusal;
        emitMessage(kFinishedPackage, 1);
        return QByteArray();
    }

    if (m_downloadReply) {
        // abort() emits finished at once; still connected, it would report the replaced download
        // as failed.
        m_downloadReply->disconnect(this);
        m_downloadReply->abort();
        m_downloadReply->deleteLater();
    }
    discardPackageFile();
    m_bytesWritten = 0;
    m_packageFailure.clear();
    m_requestType = QStringLiteral("downloadPackage");

    QNetworkReply *reply = m_manager.get(secureRequest(url));
    m_downloadReply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpUtil::onDownloadProgress);
    connect(reply, &QNetworkReply::readyRead, this, &HttpUtil::onReadyReadPackage);
    connect(reply, &QNetworkReply::finished, this, &HttpUtil::onFinishedPackage);
    return QByteArray();
}

void HttpUtil::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    qCDebug(lcUpdate) << "当前进度" << (bytesTotal > 0 ? double(bytesReceived) / double(bytesTotal) : 0.0);
    emitMessage(kDownloadProgress, 0,
                {{QStringLiteral("bytesReceived"), bytesReceived}, {QStringLiteral("bytesTotal"), bytesTotal}});
}

void HttpUtil::onReadyReadPackage()
{
    QNetworkReply *reply = m_downloadReply;
    if (!reply || !m_packageFailure.isEmpty())
        return;
    // An error page is not the package: leave it unread.
    if (reply->error() != QNetworkReply::NoError || httpStatus(reply) != 200)
        return;
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty())
        return;
    // Opened only when the first bytes of a 200 answer arrive, so a refused or empty reply creates
    // no file.
    if (!m_packageFile) {
        QDir().mkpath(ProductTree::updaterDir());
        const QString path = packageFilePath();
        qCDebug(lcUpdate).noquote() << "安装包存储路径" << path;
        m_packageFile = std::make_unique<QFile>(path);
        if (!m_packageFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qCWarning(lcUpdate).noquote() << "打开文件失败" << path;
            m_packageFile.reset(); // not ours to remove
            failPackage(QStringLiteral("cannot open %1").arg(path));
            return;
        }
    }
    // A short write, as on a full disk, counts as failure. failPackage may run onFinishedPackage
    // before it returns, which drops m_packageFile, so nothing may use the file after it.
    if (m_packageFile->write(bytes) != bytes.size()) {
        failPackage(QStringLiteral("cannot write %1: %2").arg(m_packageFile->fileName(), m_packageFile->errorString()));
        return;
    }
    m_bytesWritten += bytes.size();
}

// The reason is stored before the abort because abort() emits finished synchronously and
// onFinishedPackage reads it there.
void HttpUtil::failPackage(const QString &why)
{
    m_packageFailure = why;
    // Nothing more can be kept: end the transfer now.
    if (m_downloadReply)
        m_downloadReply->abort();
}

void HttpUtil::discardPackageFile()
{
    if (!m_packageFile)
        return;
    m_packageFile->close();
    m_packageFile->remove();
    m_packageFile.reset();
}

void HttpUtil::onFinishedPackage()
{
    QNetworkReply *reply = m_downloadReply;
    if (!reply || reply != sender())
        return;
    qCDebug(lcUpdate) << "下载完成";
    onReadyReadPackage(); // whatever arrived together with the end

    // Read after the drain above, which can itself fail. The first failure found is kept, as the
    // later tests run only while this is empty.
    QString failure = m_packageFailure;
    const int status = httpStatus(reply);
    // Without an answer the status is 0, so a failed connection ends as "HTTP status 0"; the error
    // branch below catches a transfer that broke off after a 200.
    if (failure.isEmpty() && status != 200) {
        qCWarning(lcUpdate).noquote() << "网络错误(" << status << ")";
        failure = QStringLiteral("HTTP status %1").arg(status);
    } else if (failure.isEmpty() && reply->error() != QNetworkReply::NoError) {
        qCWarning(lcUpdate).noquote() << "网络错误(" << errorName(reply->error()) << ")";
        qCWarning(lcUpdate) << "下载安装包失败";
        failure = reply->errorString();
    }
    // Also guards the flush below: once bytes were written without failure, m_packageFile is set.
    if (failure.isEmpty() && m_bytesWritten == 0)
        failure = QStringLiteral("the package is empty");
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // With 1000 bytes announced and 600 written the package fails; a reply without the header
    // skips this test.
    if (failure.isEmpty() && announced.isValid() && announced.toLongLong() != m_bytesWritten)
        failure = QStringLiteral("%1 of %2 announced bytes").arg(m_bytesWritten).arg(announced.toLongLong());
    // write() may only have filled QFile's buffer, so a full disk can first show here.
    if (failure.isEmpty() && !m_packageFile->flush())
        failure = QStringLiteral("cannot write %1: %2").arg(m_packageFile->fileName(), m_packageFile->errorString());

    // Cleared before the message goes out, so a receiver may start the next download from its
    // handler.
    m_downloadReply = nullptr;
    reply->deleteLater();
    if (!failure.isEmpty()) {
        qCWarning(lcUpdate).noquote() << "download failed:" << failure;
        discardPackageFile();
        emitMessage(kFinishedPackage, 1);
        return;
    }
    // Released before success is reported: the receiver finds a complete file, and
    // discardPackageFile can no longer delete it.
    m_packageFile->close();
    m_packageFile.reset();
    emitMessage(kFinishedPackage, 0);
}

void HttpUtil::downloadSignature(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    qCDebug(lcUpdate).noquote() << "下载签名" << forLog(url);
    if (!isSecureAddress(url)) {
        qCWarning(lcUpdate) << "signatures come over https only";
        emitMessage(kFinishedSignature, 1);
        return;
    }
    if (m_signatureReply) {
        m_signatureReply->disconnect(this);
        m_signatureReply->abort();
        m_signatureReply->deleteLater();
    }
    QNetworkReply *reply = m_manager.get(secureRequest(url));
    m_signatureReply = reply;
    // Stops an oversized body early, by bytes received or by announced length: 4096 passes, 4097
    // aborts, and the abort reaches onFinishedSignature as a failure.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxSignatureBytes || total > kMaxSignatureBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, &HttpUtil::onFinishedSignature);
}

void HttpUtil::onFinishedSignature()
{
    QNetworkReply *reply = m_signatureReply;
    if (!reply || reply != sender())
        return;
    m_signatureReply = nullptr;
    reply->deleteLater();
    const int status = httpStatus(reply);
    const QByteArray body = reply->readAll();
    if (status != 200 || reply->error() != QNetworkReply::NoError || body.size() > kMaxSignatureBytes) {
        qCWarning(lcUpdate).noquote() << "no signature: status" << status << errorName(reply->error());
        emitMessage(kFinishedSignature, 1);
        return;
    }
    emitMessage(kFinishedSignature, 0, {{QStringLiteral("data"), body}});
}

// Returns the finished reply, which the caller then deletes, or null after a timeout, when its
// deletion is already scheduled. The reply must not have finished before the call, or the loop
// would wait out the whole limit.
QNetworkReply *HttpUtil::waitFor(QNetworkReply *reply)
{
    QTimer timer;
    timer.setSingleShot(true);
    QEventLoop loop;
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(kBlockingTimeoutMs);
    loop.exec();
    // A single-shot timer turns inactive once it fires, so an active one means that finished ended
    // the loop.
    if (!timer.isActive()) {
        qCWarning(lcUpdate) << "网络请求超时...";
        reply->disconnect(&loop);
        reply->abort();
        reply->deleteLater();
        return nullptr;
    }
    timer.stop();
    return reply;
}

QByteArray HttpUtil::getData(const QNetworkRequest &request, QHttpMultiPart *multiPart)
{
    qCDebug(lcUpdate) << "HttpUtil::getData...";
    QNetworkReply *reply = m_manager.post(request, multiPart);
    // The parts must outlive the upload; as a child of the reply they are deleted with it, so the
    // caller must not delete multiPart.
    if (multiPart)
        multiPart->setParent(reply);
    if (!waitFor(reply))
        return QByteArray();
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcUpdate).noquote() << "网络请求错误代码为:" << errorName(reply->error());
        qCWarning(lcUpdate) << "网络请求错误...";
        reply->deleteLater();
        emitMessage(m_requestType, 1, {{QStringLiteral("data"), QStringLiteral("QNetworkReply::NetworkError")}});
        return QByteArray();
    }
    const QByteArray body = reply->readAll();
    if (!reply->isFinished())
        return QByteArray();
    reply->deleteLater();
    emitMessage(m_requestType, 0);
    return body;
}

// Runs like getData but as a GET, and reports under the type passed in, where getData uses
// m_requestType as downloadPackage set it.
QByteArray HttpUtil::fetchData(const QString &type, const QNetworkRequest &request)
{
    QNetworkReply *reply = m_manager.get(request);
    if (!waitFor(reply))
        return QByteArray();
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcUpdate) << "网络请求错误...";
        qCWarning(lcUpdate).noquote() << "网络请求错误代码为:" << errorName(reply->error());
        reply->deleteLater();
        emitMessage(type, 1, {{QStringLiteral("data"), QStringLiteral("QNetworkReply::NetworkError")}});
        return QByteArray();
    }
    if (!reply->isFinished())
        return QByteArray();
    qCDebug(lcUpdate) << "安装包下载成功";
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    emitMessage(type, 0);
    return body;
}

} // namespace updater
