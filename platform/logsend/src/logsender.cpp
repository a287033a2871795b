/*
 * Sends the files of one folder to the upload address, each as its own multipart POST built in
 * memory. send() picks the files and counts the outcomes, and upload() makes the request and waits
 * for its response, so the files go out one after another. A failed file is counted and the rest
 * are still tried.
 */
#include "logsender.h"

#include "configuremanager.h"
#include "httputil.h"
#include "logsendlogging.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

LogSender::LogSender(const QString &uploadUrl)
    : m_url(uploadUrl)
{
}

QString LogSender::configuredUrl()
{
    ConfigInfo *config = ConfigureManager::Instance().getConfigJson();
    const QString url = config->config().value(QStringLiteral("logUploadUrl")).toString();
    // An empty value is returned as it is, so the caller can tell that nothing is configured
    // instead of getting the bare domain. A relative value is appended to the domain with no slash
    // added here.
    if (url.isEmpty() || !QUrl(url).isRelative())
        return url;
    return config->serverDomain() + url;
}

LogSender::Result LogSender::send(const QString &mobile, const QString &logFolder)
{
    Result result;
    const QDir folder(logFolder);
    // Plain files of the folder itself: no links, nothing from elsewhere.
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // A file of exactly 20 * 1024 * 1024 = 20971520 bytes is still sent. The limit also bounds
        // memory use, as upload() reads the whole file into the body.
        if (!entry.isReadable() || entry.size() > kMaxFileBytes) {
            qCWarning(lcLogsend) << "log file skipped:" << entry.fileName() << entry.size() << "bytes";
            ++result.skipped;
            continue;
        }
        if (upload(mobile, entry.absoluteFilePath()))
            ++result.sent;
        else
            ++result.failed;
    }
    return result;
}

bool LogSender::upload(const QString &mobile, const QString &filePath)
{
    QFile file(filePath);
    // A file that can no longer be opened counts as failed, not as skipped.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString fileName = QFileInfo(filePath).fileName();
    // A new random boundary for each request makes it practically impossible for a log's content
    // to contain it.
    const QByteArray boundary = "----tamso-log-" + QUuid::createUuid().toByteArray(QUuid::Id128);

    QByteArray body;
    auto field = [&](const QByteArray &name, const QByteArray &value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    field("mobile", mobile.toUtf8());
    field("fileName", fileName.toUtf8());
    QByteArray quotedName = fileName.toUtf8();
    // A bare quote would end the filename parameter early: a"b.log is sent as a%22b.log.
    quotedName.replace('"', "%22");
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + quotedName
            + "\"\r\nContent-Type: text/plain\r\n\r\n";
    body += file.readAll();
    // The line break before the boundary belongs to the delimiter, so the file's own bytes are not
    // extended by it.
    body += "\r\n--" + boundary + "--\r\n";

    HttpUtil::Request request;
    request.method = HttpUtil::Method::Post;
    request.url = m_url;
    request.body = body;
    request.contentType = "multipart/form-data; boundary=" + boundary;
    request.expect = HttpUtil::ReplyFormat::Any;
    request.timeoutMs = kUploadTimeoutMs;
    const HttpUtil::Response response = HttpUtil::getInstance()->execute(request);
    if (!response.ok())
        qCWarning(lcLogsend) << "log upload of" << fileName << "failed:" << HttpUtil::resultName(response.result) << response.error;
    return response.ok();
}
