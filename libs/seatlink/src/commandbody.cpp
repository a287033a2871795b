#include "commandbody.h"

#include <rapidjson/document.h>

namespace {

using rapidjson::Value;

// Iterative: a deeply nested text costs heap, not stack.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

const Value *member(const Value &object, const char *name)
{
    if (!object.IsObject())
        return nullptr;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

const Value *objectMember(const Value &object, const char *name)
{
    const Value *value = member(object, name);
    return value && value->IsObject() ? value : nullptr;
}

void takeString(const Value &object, const char *name, std::string &field)
{
    const Value *value = member(object, name);
    if (value && value->IsString())
        field.assign(value->GetString(), value->GetStringLength());
}

void takeInt(const Value &object, const char *name, int &field)
{
    const Value *value = member(object, name);
    if (value && value->IsInt())
        field = value->GetInt();
}

} // namespace

bool readCommandBody(const std::string &text, CommandBody &body)
{
    rapidjson::Document document;
    document.Parse<kParseFlags>(text.data(), text.size());
    if (document.HasParseError())
        return false;
    if (!document.IsObject())
        return true;

    takeString(document, "type", body.type);
    takeString(document, "wholeBodySize", body.wholeBodySize);
    takeInt(document, "videoType", body.videoType);

    const Value *data = objectMember(document, "data");
    if (!data)
        return true;
    takeInt(*data, "timeout", body.timeout);
    if (const Value *id = member(*data, "interactionId")) {
        if (id->IsString())
            body.interactionId.assign(id->GetString(), id->GetStringLength());
        else if (id->IsInt64())
            body.interactionId = std::to_string(id->GetInt64());
    }

    if (const Value *selected = objectMember(*data, "selectedUser")) {
        takeString(*selected, "avatar", body.avatar);
        takeString(*selected, "unifiedId", body.unifiedId);
        takeString(*selected, "trtc_id", body.trtcId);
        takeString(*selected, "name", body.name);
        if (const Value *tmId = member(*selected, "tm_id")) {
            if (tmId->IsString())
                body.tmId.assign(tmId->GetString(), tmId->GetStringLength());
            else if (tmId->IsUint64())
                body.tmId = std::to_string(tmId->GetUint64());
        }
        if (const Value *camera = member(*data, "camera")) {
            if (camera->IsInt())
                body.muteVideo = camera->GetInt() == 0;
        }
    } else if (const Value *profile = objectMember(*data, "userprofile")) {
        takeString(*profile, "avatar", body.avatar);
        takeString(*profile, "unifiedId", body.unifiedId);
        takeString(*profile, "tm_id", body.tmId);
        takeString(*profile, "name", body.name);
    }
    return true;
}
