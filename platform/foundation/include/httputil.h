#pragma once

#include "foundation_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Every request to the service, in the one form that docs/service-api.md
// describes. Synchronous calls run a local event loop (user input excluded)
// until the reply is complete or the timeout passes; asynchronous calls answer
// on the calling thread's event loop. Callable from any thread: each thread
// gets its own network access manager.
class FOUNDATION_EXPORT HttpUtil : public QObject
{
    Q_OBJECT
public:
    // Result of every call; 0 is success.
    enum Result {
        Ok = 0,
        NetworkError = 1,    // refused, reset, closed before the reply was complete, host unknown
        TimedOut = 2,        // no complete reply within the timeout
        HttpStatusError = 3, // HTTP status 300 or more (redirects leaving the origin are not followed)
        InvalidJson = 4,     // a reply that must be a JSON object or array is not
        InvalidUrl = 5,      // empty, relative, or not http/https
        TooLarge = 6,        // the reply passed the request's maxReplyBytes; stopped there
    };
    Q_ENUM(Result)

    enum class Method { Get, Post, Put, Delete };
    enum class ReplyFormat { Json, Any };
    enum class Credentials { Attach, Omit };

    using Header = QPair<QByteArray, QByteArray>;

    struct Request
    {
        Method method = Method::Get;
        QString url;
        QByteArray body;         // empty with the JSON content type sends "{}"
        QByteArray contentType;  // empty: "application/json; charset=utf-8"
        ReplyFormat expect = ReplyFormat::Json;
        // Omit for addresses outside the service (files on a CDN, for instance).
        Credentials credentials = Credentials::Attach;
        QList<Header> headers;   // extra headers
        int timeoutMs = 0;       // 0: the client's timeout
        qint64 maxReplyBytes = 0; // 0: any size; else a longer reply is stopped and fails
    };

    struct Response
    {
        int result = NetworkError; // a failure until proven a success
        int httpStatus = 0;
        QByteArray body;           // also kept for HttpStatusError and InvalidJson
        QList<Header> headers;
        QString error;             // short reason for logs: never the query or a secret
        bool ok() const { return result == Ok; }
    };

    using Callback = std::function<void(const Response &)>;

    static constexpr int kDefaultTimeoutMs = 10000;
    // A head photo or avatar larger than this is not downloaded.
    static constexpr qint64 kMaxHeadPhotoBytes = 2 * 1024 * 1024;

    static HttpUtil *getInstance();
    static HttpUtil *Instance() { return getInstance(); }

    // Set by the client at start (application key and secret) and at sign-in
    // (login token). They are sent as docs/service-api.md says and never logged.
    void setAppCredentials(const QString &appKey, const QString &appSecret);
    void setLoginToken(const QString &loginToken);
    void clearLoginToken();
    void clearCredentials();
    bool hasLoginToken() const;
    bool hasAppCredentials() const;
    // Credentials go only to the service: a request carries them when its scheme,
    // host and port are those of this address (the configured service domain). The
    // address counts when it is https, or plain http to this machine (the local
    // service); false, and no request carries credentials, for any other address.
    // Empty (the start): none carries them.
    bool setServiceAddress(const QString &serviceAddress);

    // Test hook and per-client setting; values below 1 restore the default.
    void setTimeoutMs(int timeoutMs);
    int timeoutMs() const;

    // Synchronous.
    Response execute(const Request &request);
    int get(const QString &url, QByteArray &reply, ReplyFormat expect = ReplyFormat::Json);
    int post(const QString &url, const QByteArray &body, QByteArray &reply,
             ReplyFormat expect = ReplyFormat::Json);
    int post(const QString &url, const QJsonObject &body, QByteArray &reply,
             ReplyFormat expect = ReplyFormat::Json);

    // The enter-live request of the live-room opener: a POST to url with
    // {"liveRoomId": the application property liveRoomId}, carrying the login
    // token like every request. 0 with the reply body in reply, else the failure.
    int enterLive(const QString &url, QByteArray &reply);

    // Study reporting and the in-class widgets; each has its section in
    // docs/service-api.md. Synchronous, on the caller's thread:
    // The answer POST; the reply body, or nothing when the exchange failed.
    QByteArray answer(const QString &url, const QByteArray &body);
    // The same with the open question's answer of the signed-in student as the
    // body (answerBody), read from the application properties now.
    QByteArray answer(const QString &url);
    // The answer body: "answerScene", "duration", "problemId" and "select" of
    // the application properties, compact JSON in the service's order.
    static QByteArray answerBody();
    // Progress POSTs: 0 with the reply in reply, else the failure. announce is
    // taken for the callers' form; these calls never answer through a signal.
    int liveProgress(const QString &url, const QByteArray &body, bool announce, QByteArray &reply);
    int playbackProgress(const QString &url, const QByteArray &body, bool announce, QByteArray &reply);
    // Asynchronous, called on the thread HttpUtil lives in (the GUI thread); a
    // delivered reply comes back through the signal named beside each, a failed
    // exchange only through requestFinished and the log.
    void drawRedEnvelope(const QString &url, const QByteArray &body);   // finishDrawRedEnvelope
    // The frame's red packet: an empty POST to url (redPacketUrl); the service
    // draws the packet open in the signed-in student's room.
    void drawRedPacket(const QString &url);                              // finishDrawRedPacket
    void getUserInfo(const QString &uid, const QString &url);           // userInfo (GET)
    void getUserInfo(const QString &uid, const QString &url, const QByteArray &body); // userInfo (POST)
    void downloadHeadPhoto(const QString &uid, const QString &url);     // headPhoto, at most kMaxHeadPhotoBytes

    // The live class (docs/service-api.md, "The live class"). Synchronous, on
    // the caller's thread: the reply body, or nothing when the exchange failed.
    // The bool of the link-mic, hand-up and screenshot calls is taken for the
    // callers' form and changes nothing.
    QByteArray leaveLive(const QString &url);                                    // POST
    QByteArray getRoomStatus(const QString &url);                                // GET
    QByteArray getClassStatus(const QString &url);                               // GET
    QByteArray addScreenShot(const QString &url, const QByteArray &body, bool announce);
    QByteArray handUp(const QString &url, const QByteArray &body, bool announce);
    QByteArray begainSingleMicrophone(const QString &url, bool announce);
    QByteArray begainMultiMicrophone(const QString &url, bool announce);
    // The end-of-link reports also hand a delivered reply to finishMicrophoneEnd.
    QByteArray endSingleMicrophone(const QString &url, bool announce);
    QByteArray endMultiMicrophone(const QString &url, bool announce);
    // Asynchronous, as drawRedEnvelope: a delivered reply comes through the
    // signal named beside each; they return the request id.
    quint64 signIn(const QString &url);                                          // finishSignIn (POST)
    quint64 canAssessment(const QString &url);                                   // finishCanAssessment (GET)
    quint64 curriculumAssessment(const QString &url, const QMap<QString, QVariant> &parameters); // finishCurriculumAssessment
    // The version reply: with announce through finishVersion (the call returns
    // nothing); without, synchronously, the reply body or nothing on failure.
    QByteArray getVersion(const QString &url, bool announce);                    // finishVersion (GET)
    // The file itself is the body (docs/service-api.md); finishUploadFile comes
    // with the tag also when the upload failed, then with an empty reply.
    quint64 uploadFile(const QString &url, const QString &filePath, int tag);
    // The second-screen players' screenshots: uploaded as uploadFile does. With
    // an answer, the reply (empty when the upload failed) goes to it alone, on
    // context's thread and only while context lives; without one it goes to
    // every receiver of finishUploadFileV2ScreenLive or ...Playback with playType.
    enum class SecondScreen { Live, Playback };
    using UploadAnswer = std::function<void(const QByteArray *reply)>;
    quint64 uploadFileV2Screen(SecondScreen screen, const QString &url, const QString &filePath, int playType,
                               QObject *context = nullptr, UploadAnswer answer = {});

    // Recorded lessons (docs/service-api.md, "Recorded lessons").
    // The marks and the mark list of a lesson: a synchronous GET, 0 with the
    // reply body in reply, else the failure with reply left empty (so a
    // refusal's body is never read as marks). The bool is taken for the
    // callers' form and changes nothing.
    int getPlaybackMarks(const QString &url, bool announce, QByteArray &reply);
    // Whether the student is still signed in on this device: a GET whose
    // delivered reply comes through loginStatus; returns the request id.
    quint64 getLoginStatus(const QString &url);

    // What binds an uploaded screenshot to its lesson (addScreenShot).
    struct ScreenShotBinding
    {
        QString goodsId;       // decimal text of the class's product id
        QString subjectId;     // decimal text
        QJsonValue courseId;   // the lesson id: a number from the live class, decimal text from playback
        QString playType;      // "LIVE" or "VIDEO"
        QString imageUrl;      // the upload reply's "url"
        QString thumbnailUrl;  // the upload reply's "thumbnailUrl"
        qint64 shotTimeMs = 0; // written as the number given
    };
    // The one binding body: compact JSON with "goodsId", "subjectId",
    // "screenshots" (one picture, "shotIndex" "1"), "playType", "types" (only
    // while the application property tagName is set: tagName, tagId and
    // keyPoint), "shotTime" and "courseId".
    static QByteArray screenShotBindBody(const ScreenShotBinding &binding);
    // Whether the service kept the binding: a delivered reply of the "code"
    // envelope reporting success. An empty (failed) or refused reply is not.
    static bool screenShotBound(const QByteArray &bindReply);

    // url followed by the query items, each value percent-encoded, joined to
    // a query the address may already have. Plain ids stay as they are:
    // appendQuery("https://h/p", {{"lesson_id", "42"}}) is "https://h/p?lesson_id=42".
    static QString appendQuery(const QString &url, const QList<QPair<QString, QString>> &items);
    static constexpr qint64 kMaxUploadBytes = 32 * 1024 * 1024;

    // Asynchronous: returns the request id (never 0), then calls the callback
    // (on the context's thread, skipped when the context is gone) and emits
    // requestFinished with the same id.
    quint64 executeAsync(const Request &request, QObject *context = nullptr, Callback callback = {});
    quint64 getAsync(const QString &url, QObject *context = nullptr, Callback callback = {},
                     ReplyFormat expect = ReplyFormat::Json);
    quint64 postAsync(const QString &url, const QByteArray &body, QObject *context = nullptr,
                      Callback callback = {}, ReplyFormat expect = ReplyFormat::Json);

    static QString resultName(int result);
    // The signature of docs/service-api.md, for the service side and tests.
    static QByteArray signature(const QByteArray &appSecret, const QByteArray &method,
                                const QByteArray &pathAndQuery, const QByteArray &timestamp,
                                const QByteArray &nonce, const QByteArray &body);

signals:
    void requestFinished(quint64 requestId, int result, const QByteArray &reply);
    // The buffers behind the pointers live until the emission returns: receivers
    // on this thread read them there and neither keep nor free them.
    void finishDrawRedEnvelope(const QByteArray *reply);
    void finishDrawRedPacket(const QByteArray *reply);
    void userInfo(const QString &uid, const QByteArray &reply);
    void headPhoto(const QString &uid, const QByteArray *photo);
    // The live class's replies. Every receiver reads the same buffer; it stays
    // valid until the last one ran, also a receiver queued on this thread, and
    // none keeps or frees it.
    void finishSignIn(const QByteArray *reply);
    void finishMicrophoneEnd(const QByteArray *reply);
    void finishCanAssessment(const QByteArray *reply);
    void finishCurriculumAssessment(const QByteArray *reply);
    void finishVersion(const QByteArray *reply);
    void finishUploadFile(const QByteArray *reply, int tag);
    void finishUploadFileV2ScreenLive(const QByteArray *reply, int playType);
    void finishUploadFileV2ScreenPlayback(const QByteArray *reply, int playType);
    void loginStatus(const QByteArray *reply);

private:
    struct Prepared;

    explicit HttpUtil(QObject *parent = nullptr);
    QNetworkAccessManager *managerForThisThread();
    bool prepare(const Request &request, Prepared &prepared, Response &response) const;
    QNetworkReply *send(const Prepared &prepared);
    Response finish(const Prepared &prepared, QNetworkReply *reply, bool timedOut, qint64 elapsedMs);
    // Synchronous live-class call: the body of a delivered reply, else nothing.
    QByteArray liveCall(Method method, const QString &url, const QByteArray &body = QByteArray());
    // Emits through emitter with a buffer that outlives queued receivers on this thread.
    void emitReply(const QByteArray &body, const std::function<void(const QByteArray *)> &emitter);
    quint64 asyncLiveCall(Method method, const QString &url, const QByteArray &body,
                          void (HttpUtil::*signal)(const QByteArray *));
    // Uploads the file; deliver gets the reply (empty on any failure) later on
    // context's thread, never before the call has returned.
    quint64 uploadTo(const QString &url, const QString &filePath, QObject *context, const UploadAnswer &deliver);

    QNetworkAccessManager *m_manager = nullptr;
    mutable QReadWriteLock m_lock;
    QString m_appKey;
    QString m_appSecret;
    QString m_loginToken;
    QString m_serviceOrigin; // "scheme://host:port", empty when none counts
    int m_timeoutMs = kDefaultTimeoutMs;
};
