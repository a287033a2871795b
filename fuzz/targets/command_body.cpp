// The signalling command body reader on any text a teacher's side (or anyone in
// the channel) can send. Whatever came, the reader answers: a text that is no
// JSON fills nothing, a JSON text it reads (Qt's own parser the judge of what
// is JSON); and where Qt reads an unambiguous command's type, the reader reads
// the same.

#include "fuzzapp.h"
#include "fuzztarget.h"

#include "commandbody.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <string_view>

namespace {

bool sameBody(const CommandBody &a, const CommandBody &b)
{
    return a.type == b.type && a.videoType == b.videoType && a.wholeBodySize == b.wholeBodySize
        && a.timeout == b.timeout && a.interactionId == b.interactionId && a.avatar == b.avatar
        && a.unifiedId == b.unifiedId && a.tmId == b.tmId && a.name == b.name && a.trtcId == b.trtcId
        && a.muteVideo == b.muteVideo;
}

// A body whose every field differs from the defaults: a failed read must leave it so.
CommandBody filledBody()
{
    CommandBody b;
    b.type = "earlier";
    b.videoType = 7;
    b.wholeBodySize = "4:3";
    b.timeout = 9;
    b.interactionId = "i-0";
    b.avatar = "a";
    b.unifiedId = "u";
    b.tmId = "t";
    b.name = "n";
    b.trtcId = "r";
    b.muteVideo = true;
    return b;
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Core);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const CommandBody before = filledBody();
    CommandBody body = before;
    const bool read = readCommandBody(text, body);
    FUZZ_CHECK(read || sameBody(body, before), "a text that is no JSON changed the body");

    // Qt's parser as a second opinion. It reads an object or an array only.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return 0;
    // Qt is lenient (control characters and unknown escapes inside strings,
    // ".5", "0e400"), so the judge of what is JSON is Qt's own text of what it read.
    const QByteArray written = document.toJson(QJsonDocument::Compact);
    CommandBody fromWritten;
    FUZZ_CHECK(readCommandBody(std::string_view(written.constData(), size_t(written.size())), fromWritten),
               "Qt's text of a JSON document the reader refused");
    if (!read)
        return 0;
    if (!document.isObject()) {
        FUZZ_CHECK(sameBody(body, CommandBody()), "a JSON text that is no object filled the body");
        return 0;
    }
    // One "type" anywhere and no escape: the member Qt reads is the one the reader reads.
    const QJsonValue type = document.object().value(QLatin1String("type"));
    if (type.isString() && bytes.count("\"type\"") == 1 && !bytes.contains('\\'))
        FUZZ_CHECK(body.type == type.toString().toStdString(), "the reader read another type than Qt");
    return 0;
}
