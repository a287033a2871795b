#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

// Network error codes a failed load reports (the engine's own numbering).
namespace QCefNetError {
constexpr int Failed = -2;
constexpr int Aborted = -3;
constexpr int FileNotFound = -6;
constexpr int TimedOut = -7;
constexpr int ConnectionClosed = -100;
constexpr int ConnectionRefused = -102;
constexpr int NameNotResolved = -105;
constexpr int InternetDisconnected = -106;
constexpr int SslProtocolError = -107;
constexpr int ConnectionTimedOut = -118;
constexpr int ProxyConnectionFailed = -130;
constexpr int UnknownUrlScheme = -301;

int fromNetworkReply(QNetworkReply::NetworkError error);
QString text(int code);
} // namespace QCefNetError

// Asks the server of a loaded page for its HTTP status: HEAD first, GET (cut
// after the headers) when the server refuses HEAD. Emits finished once.
class QCefStatusProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;

    QCefStatusProbe(QNetworkAccessManager *network, const QUrl &url, const QString &userAgent,
                    QObject *parent = nullptr);
    ~QCefStatusProbe() override;

    void start();

signals:
    // httpStatus > 0 when the server answered; otherwise netError < 0.
    void finished(int httpStatus, int netError);

private:
    void send(const QByteArray &method);
    void onMetaData();
    void onFinished();
    void finish(int httpStatus, int netError);

    QNetworkAccessManager *m_network;
    QUrl m_url;
    QString m_userAgent;
    QByteArray m_method;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timeout;
    bool m_done = false;
};
