/*
 * Turns a typed video request into the JSON text that an engine's text operations take. Each typed
 * entry picks a key set, has VideoRequestText build the text and calls its text counterpart
 * through the virtual table, so an engine's own override answers.
 */
#include "tmavbase.h"

#include "jsontext.h"

namespace mediabridge {

std::string VideoRequestText(const Mediabridge::VideoRequest &request, VideoKeys keys)
{
    // The three flags split the key set into members: UserStream gives streamType and userId but
    // no renderWnd, while User gives userId alone. The channel type is written in each case.
    const bool window = keys == VideoKeys::Window || keys == VideoKeys::UserWindow
        || keys == VideoKeys::UserWindowStream;
    const bool user = keys != VideoKeys::Window;
    const bool stream = keys == VideoKeys::UserStream || keys == VideoKeys::UserWindowStream;
    std::string text = "{\"channelType\":";
    AppendJsonInteger(text, std::int64_t(request.channelType));
    // With Window, channel type 0 and window 5 the text is {"channelType":0,"renderWnd":5}.
    if (window) {
        text += ",\"renderWnd\":";
        AppendJsonInteger(text, std::int64_t(request.renderWnd));
    }
    if (stream) {
        text += ",\"streamType\":";
        AppendJsonInteger(text, std::int64_t(request.streamType));
    }
    if (user) {
        text += ",\"userId\":";
        AppendJsonText(text, OrEmpty(request.userId));
    }
    text += '}';
    return text;
}

int TmAvBase::StartLocalPreviewWith(const VideoRequest &request)
{
    // The temporary string lives until this call returns, so an engine that needs the text later
    // must copy it.
    return StartLocalPreview(VideoRequestText(request, VideoKeys::Window).c_str());
}

int TmAvBase::StartRemoteViewWith(const VideoRequest &request)
{
    return StartRemoteView(VideoRequestText(request, VideoKeys::UserWindowStream).c_str());
}

int TmAvBase::UpdateRemoteViewWith(const VideoRequest &request)
{
    return UpdateRemoteView(VideoRequestText(request, VideoKeys::UserWindowStream).c_str());
}

int TmAvBase::StopRemoteViewWith(const VideoRequest &request)
{
    return StopRemoteView(VideoRequestText(request, VideoKeys::UserStream).c_str());
}

int TmAvBase::StartRemoteSubStreamViewWith(const VideoRequest &request)
{
    return StartRemoteSubStreamView(VideoRequestText(request, VideoKeys::UserWindow).c_str());
}

int TmAvBase::StopRemoteSubStreamViewWith(const VideoRequest &request)
{
    return StopRemoteSubStreamView(VideoRequestText(request, VideoKeys::User).c_str());
}

} // namespace mediabridge
