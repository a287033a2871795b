#pragma once
// One endpoint of the service: its URL-table name, method, path, what it asks of
// the request and the handler that answers. Handlers get the request already
// checked and answer in the documented envelopes.

#include "requestguard.h"

#include <QByteArray>
#include <QList>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrlQuery>

#include <functional>

namespace localservice {

class Classroom;
class DemoData;
class DemoSecrets;
class FarSide;
class LessonMedia;
class Records;
class VersionOffer;
struct DemoStudent;
struct ServiceReply;

// Everything a handler may use; shared by all threads.
struct ServiceContext {
    const DemoData *data = nullptr;
    const DemoSecrets *secrets = nullptr;
    Records *records = nullptr;
    Classroom *classroom = nullptr;
    FarSide *farSide = nullptr;
    const LessonMedia *media = nullptr;
    VersionOffer *versionOffer = nullptr;
    QString baseUrl; // "http://127.0.0.1:<port>/"
    QString dataDir;
    // Tests: sees every answer of the endpoint table (on the HTTP threads).
    std::function<void(const ServiceReply &)> replyWatcher;

    QString url(const QString &path) const { return baseUrl + path; }
};

struct UploadedPart {
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray content;
};

struct ServiceRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QByteArray body;
    QJsonObject json;                     // the body as an object (empty when it is none)
    QByteArray contentType;
    const DemoStudent *student = nullptr; // from the bearer token, when known; never null on Page and Student endpoints
    QString loginToken;                   // the bearer token (never logged)
    QList<UploadedPart> parts;            // a multipart body's parts

    QString param(const char *name) const; // query first, then the JSON body, as text
};

struct ServiceReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";

    static ServiceReply json(const QJsonObject &object, int status = 200);
    // {"code": 0, "message": "ok", "data": data}
    static ServiceReply ok(const QJsonValue &data = QJsonValue());
    // {"code": code, "message": message}, still HTTP 200: a refusal inside a well-formed reply
    static ServiceReply failure(int code, const QString &message);
    // {"rpco": 200, "msg": "ok", "rpbd": rpbd}
    static ServiceReply rpco(const QJsonValue &rpbd);
    // The documented refusal of a request that is not served.
    static ServiceReply refusal(const Refusal &refusal);
};

using Handler = std::function<ServiceReply(ServiceContext &, const ServiceRequest &)>;

enum class Method { Get, Post, Any };
enum class Body { Json, Any };

struct Endpoint {
    const char *name; // the URL-table property or configuration key that names it
    Method method;
    const char *path; // without the leading "/"
    Access access;
    Handler handler;
    Body body = Body::Json;
};

} // namespace localservice
