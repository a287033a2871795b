/*
 * Plays a media file with libvlc and turns libvlc's events into player callbacks. The constructor
 * makes the instance, the media and the player in that order, with a bounded wait for the parse in
 * between. If a step fails, m_player stays null: controls are then only recorded, and start()
 * reports an error. Events travel from libvlc's thread through onVlcEvent() and notify() to
 * m_thread, where the callback runs. The atomics m_awaitingStart and m_paused link the control
 * calls to those events.
 */
#include "simulatedvodplayer.h"

#include <QProcess>
#include <QSettings>

#include <chrono>

namespace trtc {
namespace sim {

namespace {

// Shared by all players of this class, so the tag alone does not tell two of them apart in the
// journal.
const QString kVodTag = QStringLiteral("vod");

QStringList configuredArguments()
{
    const QVariant value = QSettings().value(QLatin1String(SimulatedVodPlayer::LibvlcArgumentsKey));
    // A list is used as it stands, so an argument may contain spaces. Anything else is split like
    // a command line; a missing setting becomes an empty string and gives no arguments.
    if (value.type() == QVariant::StringList)
        return value.toStringList();
    return QProcess::splitCommand(value.toString());
}

// Events of the player object only; the parse event belongs to the media and is attached in
// parseMedia(). A type added here also needs a case in onVlcEvent(), or the default branch drops
// it.
const libvlc_event_type_t kPlayerEvents[] = {libvlc_MediaPlayerPlaying, libvlc_MediaPlayerPaused,
                                             libvlc_MediaPlayerStopped, libvlc_MediaPlayerEndReached,
                                             libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerTimeChanged};

} // namespace

const char *const SimulatedVodPlayer::LibvlcArgumentsKey = "Player/libvlcArguments";

SimulatedVodPlayer::SimulatedVodPlayer(const QString &mediaFile, bool repeat)
    : m_thread("trtc-vod")
{
    record("createVodPlayer", {{"mediaFile", mediaFile}, {"repeat", repeat}});

    const QStringList arguments = configuredArguments();
    // Owns the UTF-8 bytes that argv points to, so it has to live until libvlc_new() returns.
    std::vector<QByteArray> storage;
    std::vector<const char *> argv;
    storage.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments) {
        storage.push_back(argument.toUtf8());
        argv.push_back(storage.back().constData());
    }
    m_instance.reset(libvlc_new(int(argv.size()), argv.empty() ? nullptr : argv.data()));
    if (!m_instance || mediaFile.isEmpty())
        return;
    m_media.reset(libvlc_media_new_path(m_instance.get(), mediaFile.toUtf8().constData()));
    if (!m_media)
        return;
    // The option takes a count, so repeating means 65535 more rounds, not an endless loop.
    if (repeat)
        libvlc_media_add_option(m_media.get(), "input-repeat=65535");
    // Has to come before attachEvents(): the event handler reads m_durationMs without a lock, so
    // the value must be final before player events can arrive.
    parseMedia();
    m_player.reset(libvlc_media_player_new_from_media(m_media.get()));
    if (m_player)
        attachEvents();
}

SimulatedVodPlayer::~SimulatedVodPlayer()
{
    // Stopping first ends libvlc's threads' work; detaching waits for an event in flight.
    if (m_player)
        libvlc_media_player_stop(m_player.get());
    // Needs the player's event manager, so it has to run before m_player is reset.
    detachEvents();
    m_player.reset();
    // Existing media has been through parseMedia(), which attached this handler; it is detached
    // while the media is still held.
    if (m_media) {
        libvlc_event_manager_t *events = libvlc_media_event_manager(m_media.get());
        libvlc_event_detach(events, libvlc_MediaParsedChanged, &SimulatedVodPlayer::onVlcEvent, this);
    }
    m_media.reset();
    m_instance.reset();
}

void SimulatedVodPlayer::parseMedia()
{
    libvlc_event_manager_t *events = libvlc_media_event_manager(m_media.get());
    // Attached before the parse starts, or a quick parse could finish unnoticed and the wait below
    // would run its full time.
    libvlc_event_attach(events, libvlc_MediaParsedChanged, &SimulatedVodPlayer::onVlcEvent, this);
    if (libvlc_media_parse_with_options(m_media.get(), libvlc_media_parse_local, kParseTimeoutMs) == 0) {
        std::unique_lock<std::mutex> lock(m_parseMutex);
        // Waits up to 5000 + 500 = 5500 ms, so libvlc's own timeout can end the parse first. The
        // predicate covers an event that came before the wait and spurious wake-ups.
        m_parsed.wait_for(lock, std::chrono::milliseconds(kParseTimeoutMs + 500), [this] { return m_parseDone; });
    }
    // The event also comes for a failed or timed-out parse, so the status decides. On return here,
    // length, width and height stay -1.
    if (libvlc_media_get_parsed_status(m_media.get()) != libvlc_media_parsed_status_done)
        return;
    m_durationMs = libvlc_media_get_duration(m_media.get());
    libvlc_media_track_t **tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(m_media.get(), &tracks);
    for (unsigned i = 0; i < count; ++i) {
        // The first video track gives the picture size; a file with sound only keeps -1 for both
        // sides.
        if (tracks[i]->i_type == libvlc_track_video && tracks[i]->video) {
            m_width = int(tracks[i]->video->i_width);
            m_height = int(tracks[i]->video->i_height);
            break;
        }
    }
    if (tracks)
        libvlc_media_tracks_release(tracks, count);
}

void SimulatedVodPlayer::attachEvents()
{
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player.get());
    for (libvlc_event_type_t type : kPlayerEvents) {
        // Only the types that were really attached are remembered, so that detachEvents() undoes
        // exactly those.
        if (libvlc_event_attach(events, type, &SimulatedVodPlayer::onVlcEvent, this) == 0)
            m_attached.push_back(type);
    }
}

void SimulatedVodPlayer::detachEvents()
{
    if (!m_player)
        return;
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player.get());
    for (libvlc_event_type_t type : m_attached)
        libvlc_event_detach(events, type, &SimulatedVodPlayer::onVlcEvent, this);
    m_attached.clear();
}

// libvlc's event thread: nothing here may call back into libvlc (stopping from an
// event deadlocks), so each report only goes to the player's own thread.
void SimulatedVodPlayer::onVlcEvent(const libvlc_event_t *event, void *self)
{
    auto *player = static_cast<SimulatedVodPlayer *>(self);
    switch (event->type) {
    case libvlc_MediaParsedChanged: {
        // Setting the flag under the lock keeps the notification from falling between the waiter's
        // check and its sleep.
        std::lock_guard<std::mutex> lock(player->m_parseMutex);
        player->m_parseDone = true;
        player->m_parsed.notify_all();
        break;
    }
    case libvlc_MediaPlayerPlaying:
        // exchange() tests and clears a flag in one step, so each is used once. After start() the
        // first "playing" reports the start; after a pause the next one reports a resumption; with
        // both flags false nothing is reported.
        if (player->m_awaitingStart.exchange(false)) {
            // An unknown length, -1, is reported as 0 because the callback takes an unsigned
            // value.
            const uint64_t length = player->m_durationMs > 0 ? uint64_t(player->m_durationMs) : 0;
            player->notify("onVodPlayerStarted", [length](ITXVodPlayerEventCallback *c) { c->onVodPlayerStarted(length); });
        } else if (player->m_paused.exchange(false)) {
            player->notify("onVodPlayerResumed", [](ITXVodPlayerEventCallback *c) { c->onVodPlayerResumed(); });
        }
        break;
    case libvlc_MediaPlayerPaused:
        player->m_paused = true;
        player->notify("onVodPlayerPaused", [](ITXVodPlayerEventCallback *c) { c->onVodPlayerPaused(); });
        break;
    case libvlc_MediaPlayerStopped:
        player->notify("onVodPlayerStoped", [](ITXVodPlayerEventCallback *c) { c->onVodPlayerStoped(kStoppedByCaller); });
        break;
    case libvlc_MediaPlayerEndReached:
        player->notify("onVodPlayerStoped", [](ITXVodPlayerEventCallback *c) { c->onVodPlayerStoped(kReachedTheEnd); });
        break;
    case libvlc_MediaPlayerEncounteredError:
        player->notify("onVodPlayerError", [](ITXVodPlayerEventCallback *c) { c->onVodPlayerError(kPlaybackError); });
        break;
    case libvlc_MediaPlayerTimeChanged: {
        // Clamped before the cast, as a negative time would turn into a huge unsigned position.
        const auto position = uint64_t(qMax<libvlc_time_t>(0, event->u.media_player_time_changed.new_time));
        player->notify("onVodPlayerProgress", [position](ITXVodPlayerEventCallback *c) { c->onVodPlayerProgress(position); });
        break;
    }
    default:
        break;
    }
}

void SimulatedVodPlayer::record(const char *method, QVariantMap args)
{
    TrtcSimulator::instance()->recordCall({kVodTag, QString::fromLatin1(method), std::move(args)});
}

void SimulatedVodPlayer::notify(const QString &name, std::function<void(ITXVodPlayerEventCallback *)> call)
{
    // The callback is looked up when the task runs, not when it is posted, so a queued event goes
    // to whichever callback is set by then, or is dropped if there is none.
    m_thread.post([this, name, call] {
        {
            // Recursive, so a callback may call setEventCallback() on this thread while its event
            // is running.
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (!m_eventCallback)
                return;
            call(m_eventCallback);
        }
        // Announced after the callback has returned and the lock is released; a dropped event is
        // not announced.
        TrtcSimulator::instance()->announceDelivered(kVodTag, name);
    });
}

void SimulatedVodPlayer::start()
{
    record("start");
    if (!m_player) {
        notify("onVodPlayerError", [](ITXVodPlayerEventCallback *c) { c->onVodPlayerError(kPlaybackError); });
        return;
    }
    // Both flags are set before play, since "playing" can arrive on libvlc's thread before the
    // call returns.
    m_awaitingStart = true;
    m_paused = false;
    if (libvlc_media_player_play(m_player.get()) != 0) {
        // Taken back so that a later "playing" is not mistaken for this failed start.
        m_awaitingStart = false;
        notify("onVodPlayerError", [](ITXVodPlayerEventCallback *c) { c->onVodPlayerError(kPlaybackError); });
    }
}

void SimulatedVodPlayer::pause()
{
    record("pause");
    // Sets the paused state explicitly instead of toggling it, so a second pause() does not resume
    // playback.
    if (m_player)
        libvlc_media_player_set_pause(m_player.get(), 1);
}

void SimulatedVodPlayer::resume()
{
    record("resume");
    if (m_player)
        libvlc_media_player_set_pause(m_player.get(), 0);
}

void SimulatedVodPlayer::stop()
{
    record("stop");
    if (m_player)
        libvlc_media_player_stop(m_player.get());
}

void SimulatedVodPlayer::seek(uint64_t msPos)
{
    record("seek", {{"msPos", qulonglong(msPos)}});
    if (m_player)
        libvlc_media_player_set_time(m_player.get(), libvlc_time_t(msPos));
}

void SimulatedVodPlayer::setRate(float rate)
{
    record("setRate", {{"rate", rate}});
    if (m_player)
        libvlc_media_player_set_rate(m_player.get(), rate);
}

void SimulatedVodPlayer::setView(TXView view)
{
    record("setView", {{"view", qlonglong(view)}});
    // X11 window ids fit in 32 bits, hence the narrowing.
    if (m_player)
        libvlc_media_player_set_xwindow(m_player.get(), uint32_t(view));
}

void SimulatedVodPlayer::setVolume(int volume)
{
    record("setVolume", {{"volume", volume}});
    if (m_player)
        libvlc_audio_set_volume(m_player.get(), volume);
}

void SimulatedVodPlayer::mute(bool mute)
{
    record("mute", {{"mute", mute}});
    if (m_player)
        libvlc_audio_set_mute(m_player.get(), mute ? 1 : 0);
}

// The picture's rotation, fill mode and mirroring are the room's rendering: recorded only.
void SimulatedVodPlayer::setRenderRotation(int rotation) { record("setRenderRotation", {{"rotation", rotation}}); }
void SimulatedVodPlayer::setFillMode(int mode) { record("setFillMode", {{"mode", mode}}); }
void SimulatedVodPlayer::setMirror(bool mirror) { record("setMirror", {{"mirror", mirror}}); }

int64_t SimulatedVodPlayer::getDuration()
{
    record("getDuration");
    // Answered from the value the constructor read, so libvlc is not asked again.
    return m_durationMs;
}

int SimulatedVodPlayer::getWidth()
{
    record("getWidth");
    return m_width;
}

int SimulatedVodPlayer::getHeight()
{
    record("getHeight");
    return m_height;
}

void SimulatedVodPlayer::publishVideo() { record("publishVideo"); }
void SimulatedVodPlayer::publishAudio() { record("publishAudio"); }
void SimulatedVodPlayer::unpublishVideo() { record("unpublishVideo"); }
void SimulatedVodPlayer::unpublishAudio() { record("unpublishAudio"); }
void SimulatedVodPlayer::attachTRTC() { record("attachTRTC"); }
void SimulatedVodPlayer::detachTRTC() { record("detachTRTC"); }

void SimulatedVodPlayer::setDataCallback(ITXVodPlayerDataCallback *callback)
{
    record("setDataCallback", {{"set", callback != nullptr}});
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_dataCallback = callback;
}

void SimulatedVodPlayer::setEventCallback(ITXVodPlayerEventCallback *callback)
{
    record("setEventCallback", {{"set", callback != nullptr}});
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_eventCallback = callback;
}

} // namespace sim
} // namespace trtc
