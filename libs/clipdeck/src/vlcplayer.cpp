#include "vlcplayer.h"

#include "clipdecklogging.h"
#include "seistreamreader.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

const char *const VLCPlayer::LibvlcArgumentsKey = "Player/libvlcArguments";

// libvlc accepts a snapshot request before the picture is written, writes it
// later or not at all, and reports a written file as an event.
struct VLCPlayer::Snapshots
{
    std::mutex mutex;
    std::condition_variable reported;
    QStringList written;
};

namespace {

// Software decoding through FFmpeg, no clock synchronisation, 1500 ms of caching.
const char *const kMediaOptions[] = {
    ":avcodec-hw=none", ":codec=ffmpeg", ":clock-synchro=0", ":network-caching=1500", ":file-caching=1500",
};

constexpr float kMaxRate = 2.0f;
// A report this far beyond a seek target, and nearer the time before the seek,
// still comes from before the seek.
constexpr qint64 kSeekLandingToleranceMs = 1000;
// If libvlc never reports a time near the target, trust it again after this long.
constexpr qint64 kSeekResyncTimeoutMs = 2000;

const QString kScreenShotFolder = QStringLiteral("ScreenShot");

// This machine's own addresses: plain http stays there (the local stand-in of
// the service serves its lessons so, as the base library lets it).
bool isLoopbackHost(const QString &host)
{
    static const QRegularExpression ipv4Loopback(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1")
        || ipv4Loopback.match(host).hasMatch();
}

// Only a leading "http:" scheme moves to "https:", unless the address is of this
// machine; the rest of the address is data.
QString secureScheme(const QString &url)
{
    if (url.startsWith(QLatin1String("http:")) && !isLoopbackHost(QUrl(url).host()))
        return QStringLiteral("https:") + url.mid(5);
    return url;
}

// libvlc treats a location without "scheme://" as an access/demux pair and ends up
// opening odd inputs (even a network listener); give it a file URL or nothing.
QString locationFor(const QString &url)
{
    if (url.contains(QLatin1String("://")))
        return secureScheme(url);
    if (!url.isEmpty() && QDir::isAbsolutePath(url))
        return QUrl::fromLocalFile(url).toString(QUrl::FullyEncoded);
    return QString();
}

// What FFmpeg opens for the same media.
QString readerSourceFor(const QString &location)
{
    const QUrl url(location);
    if (url.isLocalFile())
        return url.toLocalFile();
    return location;
}

template <typename Functor>
void postToOwner(VLCPlayer *player, Functor functor)
{
    // Dropped by Qt if the player is gone before it runs.
    QMetaObject::invokeMethod(player, std::move(functor), Qt::QueuedConnection);
}

} // namespace

VLCPlayer::VLCPlayer(QObject *parent)
    : QObject(parent)
    , m_snapshots(std::make_unique<Snapshots>())
{
    const QStringList arguments = configuredLibvlcArguments();
    std::vector<QByteArray> storage;
    std::vector<const char *> argv;
    storage.reserve(arguments.size());
    for (const QString &argument : arguments) {
        storage.push_back(argument.toUtf8());
        argv.push_back(storage.back().constData());
    }
    m_vlcInstance.reset(libvlc_new(static_cast<int>(argv.size()), argv.empty() ? nullptr : argv.data()));
    if (!m_vlcInstance)
        qCWarning(lcClipdeck) << "libvlc could not be initialised with" << arguments;
}

VLCPlayer::~VLCPlayer()
{
    Release();
}

QStringList VLCPlayer::configuredLibvlcArguments()
{
    const QVariant value = QSettings().value(QLatin1String(LibvlcArgumentsKey));
    if (value.type() == QVariant::StringList)
        return value.toStringList();
    return QProcess::splitCommand(value.toString());
}

QStringList VLCPlayer::mediaOptions()
{
    QStringList options;
    for (const char *option : kMediaOptions)
        options.append(QLatin1String(option));
    return options;
}

void VLCPlayer::Release()
{
    if (m_mediaPlayer)
        closeMediaPlayer(/*stopFirst=*/true);
    m_media.reset();
    m_vlcInstance.reset();
}

void VLCPlayer::closeMediaPlayer(bool stopFirst)
{
    if (m_seiReader)
        m_seiReader->stop();
    if (m_mediaPlayer && stopFirst)
        libvlc_media_player_stop(m_mediaPlayer.get());
    m_eventManager.detach(); // waits for a callback in flight; none can follow
    m_mediaPlayer.reset();
    ++m_session;
}

int VLCPlayer::Init(const QString &url, bool local)
{
    m_url = url;
    m_readSei = m_readSeiNext;
    m_readSeiNext = true;

    if (m_mediaPlayer) {
        const bool ended = libvlc_media_player_get_state(m_mediaPlayer.get()) == libvlc_Ended;
        if (!ended) {
            libvlc_media_player_set_pause(m_mediaPlayer.get(), 1);
            libvlc_media_player_stop(m_mediaPlayer.get());
        }
        closeMediaPlayer(/*stopFirst=*/false);
    }
    m_media.reset();
    m_location.clear();

    if (!m_vlcInstance)
        return -1;

    if (local) {
        if (!url.isEmpty()) {
            m_media.reset(libvlc_media_new_path(m_vlcInstance.get(), url.toUtf8().constData()));
            m_location = QUrl::fromLocalFile(QFileInfo(url).absoluteFilePath()).toString(QUrl::FullyEncoded);
        }
    } else {
        const QString location = locationFor(url);
        if (!location.isEmpty()) {
            m_media.reset(libvlc_media_new_location(m_vlcInstance.get(), location.toUtf8().constData()));
            m_location = location;
        }
    }
    if (!m_media)
        return -1;

    for (const char *option : kMediaOptions)
        libvlc_media_add_option(m_media.get(), option);

    m_mediaPlayer.reset(libvlc_media_player_new_from_media(m_media.get()));
    if (!m_mediaPlayer) {
        m_media.reset();
        return -1;
    }

    // The host window, not libvlc's video window, gets mouse and keys.
    libvlc_video_set_mouse_input(m_mediaPlayer.get(), 0);
    libvlc_video_set_key_input(m_mediaPlayer.get(), 0);
    m_rate = 1.0f;
    m_sawVideo = false;
    m_lastLengthMs = 0;
    m_lastTimeMs = 0;
    m_seiResync = false;
    return 0;
}

int VLCPlayer::Play(unsigned int hwnd)
{
    m_hwnd = hwnd;
    if (!m_mediaPlayer)
        return -1;

    if (!m_eventManager.isAttached()) {
        m_eventManager.attach(libvlc_media_player_event_manager(m_mediaPlayer.get()),
                              {libvlc_MediaPlayerPositionChanged, libvlc_MediaPlayerTimeChanged,
                               libvlc_MediaPlayerPlaying, libvlc_MediaPlayerEndReached,
                               libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerSnapshotTaken},
                              &VLCPlayer::handleEvents, this);
    }
    if (hwnd != 0)
        bindWindow(hwnd);

    libvlc_media_player_play(m_mediaPlayer.get());
    libvlc_media_player_set_rate(m_mediaPlayer.get(), m_rate);
    if (m_media) {
        // First start after Init; the media player holds its own media reference.
        m_media.reset();
        startSeiReader();
    }
    return 0;
}

void VLCPlayer::bindWindow(unsigned int hwnd)
{
#if defined(Q_OS_WIN)
    libvlc_media_player_set_hwnd(m_mediaPlayer.get(), reinterpret_cast<void *>(static_cast<quintptr>(hwnd)));
#elif defined(Q_OS_MACOS)
    libvlc_media_player_set_nsobject(m_mediaPlayer.get(), reinterpret_cast<void *>(static_cast<quintptr>(hwnd)));
#else
    // A window id is an X11 window only on the xcb platform; libvlc's X video
    // outputs crash on the ids of other platforms (offscreen, wayland).
    const auto *guiApp = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (guiApp && QGuiApplication::platformName() == QLatin1String("xcb"))
        libvlc_media_player_set_xwindow(m_mediaPlayer.get(), hwnd);
    else
        qCDebug(lcClipdeck) << "window handle ignored on platform"
                          << (guiApp ? QGuiApplication::platformName() : QString());
#endif
}

int VLCPlayer::Play()
{
    if (!m_mediaPlayer)
        return -1;
    const int state = libvlc_media_player_get_state(m_mediaPlayer.get());
    libvlc_media_player_play(m_mediaPlayer.get());
    libvlc_media_player_set_rate(m_mediaPlayer.get(), m_rate);
    // An ended or stopped media starts over from the beginning.
    if (state == libvlc_Ended || state == libvlc_Stopped)
        seekSeiReader(0);
    return 0;
}

void VLCPlayer::Pause()
{
    if (m_mediaPlayer)
        libvlc_media_player_pause(m_mediaPlayer.get());
}

void VLCPlayer::Stop()
{
    if (!m_mediaPlayer)
        return;
    if (libvlc_media_player_get_state(m_mediaPlayer.get()) != libvlc_Ended) {
        libvlc_media_player_set_pause(m_mediaPlayer.get(), 1);
        libvlc_media_player_stop(m_mediaPlayer.get());
    }
    closeMediaPlayer(/*stopFirst=*/false);
}

void VLCPlayer::Continue(long long timeMs)
{
    if (!m_mediaPlayer)
        return;
    libvlc_media_player_stop(m_mediaPlayer.get());
    libvlc_media_player_play(m_mediaPlayer.get());
    libvlc_media_player_set_time(m_mediaPlayer.get(), timeMs);
    libvlc_media_player_set_rate(m_mediaPlayer.get(), m_rate);
    seekSeiReader(timeMs);
}

void VLCPlayer::livePlayContinue()
{
    const QString url = m_url;
    m_readSeiNext = m_readSei;
    if (Init(url, false) == 0)
        Play(m_hwnd);
}

long long VLCPlayer::GetTime()
{
    return m_mediaPlayer ? libvlc_media_player_get_length(m_mediaPlayer.get()) : 0;
}

long long VLCPlayer::GetPlayTime()
{
    return m_mediaPlayer ? libvlc_media_player_get_time(m_mediaPlayer.get()) : 0;
}

float VLCPlayer::GetPos()
{
    return m_mediaPlayer ? libvlc_media_player_get_position(m_mediaPlayer.get()) * 100.0f : 0.0f;
}

int VLCPlayer::GetPlayState()
{
    return m_mediaPlayer ? static_cast<int>(libvlc_media_player_get_state(m_mediaPlayer.get())) : -1;
}

bool VLCPlayer::IsOpen()
{
    return m_mediaPlayer != nullptr;
}

bool VLCPlayer::IsPause()
{
    if (!m_mediaPlayer)
        return false;
    const int state = libvlc_media_player_get_state(m_mediaPlayer.get());
    return state == libvlc_Paused || state == libvlc_Stopped;
}

bool VLCPlayer::IsPlaying()
{
    return m_mediaPlayer && libvlc_media_player_is_playing(m_mediaPlayer.get()) != 0;
}

void VLCPlayer::SeekTo(float position)
{
    if (!m_mediaPlayer)
        return;
    libvlc_media_player_set_position(m_mediaPlayer.get(), position);
    const qint64 lengthMs = libvlc_media_player_get_length(m_mediaPlayer.get());
    if (lengthMs > 0)
        seekSeiReader(static_cast<qint64>(static_cast<double>(position) * lengthMs));
}

void VLCPlayer::SetPlayTime(long long timeMs)
{
    if (!m_mediaPlayer)
        return;
    libvlc_media_player_set_time(m_mediaPlayer.get(), timeMs);
    seekSeiReader(timeMs);
}

int VLCPlayer::SetRate(float rate)
{
    if (!m_mediaPlayer || !(rate > 0.0f && rate <= kMaxRate))
        return -1;
    m_rate = rate;
    return libvlc_media_player_set_rate(m_mediaPlayer.get(), rate);
}

float VLCPlayer::GetRate()
{
    return m_mediaPlayer ? libvlc_media_player_get_rate(m_mediaPlayer.get()) : 0.0f;
}

void VLCPlayer::SetVolume(int volume)
{
    if (m_mediaPlayer)
        libvlc_audio_set_volume(m_mediaPlayer.get(), volume);
}

int VLCPlayer::GetVolume()
{
    return m_mediaPlayer ? libvlc_audio_get_volume(m_mediaPlayer.get()) : 0;
}

bool VLCPlayer::SetTrack(int track)
{
    return m_mediaPlayer && libvlc_audio_set_track(m_mediaPlayer.get(), track) == 0;
}

void VLCPlayer::RemoveBlack()
{
    if (m_mediaPlayer)
        libvlc_video_set_aspect_ratio(m_mediaPlayer.get(), "16:10");
}

QString VLCPlayer::ScreenShot() const
{
    const QDir current(QDir::currentPath());
    if (!current.exists(kScreenShotFolder) && !current.mkdir(kScreenShotFolder))
        return QString();

    const QString stem = current.absolutePath() + QLatin1Char('/') + kScreenShotFolder + QLatin1Char('/')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    if (!m_mediaPlayer)
        return QString();

    // A second shot within the same second gets its own file instead of replacing the first.
    QString path = stem + QStringLiteral(".png");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-%1.png").arg(n);

    {
        std::lock_guard<std::mutex> lock(m_snapshots->mutex);
        m_snapshots->written.clear();
    }
    if (libvlc_video_take_snapshot(m_mediaPlayer.get(), 0, QFile::encodeName(path).constData(), 0, 0) != 0)
        return QString();
    // The report may have come on this thread already, inside the request.
    std::unique_lock<std::mutex> lock(m_snapshots->mutex);
    const bool reported = m_snapshots->reported.wait_for(lock, std::chrono::milliseconds(kSnapshotTimeoutMs), [&] {
        return m_snapshots->written.contains(path);
    });
    lock.unlock();
    const QFileInfo file(path);
    if (!reported || !file.isFile() || file.size() == 0)
        return QString();
    qCDebug(lcClipdeck).noquote() << QStringLiteral("截图成功，文件名：") + path;
    return path;
}

void VLCPlayer::onSnapshotTaken(const char *fileName)
{
    std::lock_guard<std::mutex> lock(m_snapshots->mutex);
    m_snapshots->written.append(fileName ? QFile::decodeName(fileName) : QString());
    m_snapshots->reported.notify_all();
}

QString VLCPlayer::url() const
{
    return m_url;
}

libvlc_media_player_t *VLCPlayer::mediaPlayer() const
{
    return m_mediaPlayer.get();
}

// --- SEI ---------------------------------------------------------------------

void VLCPlayer::startSeiReader()
{
    if (m_location.isEmpty() || !m_readSei)
        return;
    if (!m_seiReader)
        m_seiReader = std::make_unique<SeiStreamReader>();
    m_seiReader->start(readerSourceFor(m_location));
}

void VLCPlayer::seekSeiReader(qint64 timeMs)
{
    if (!m_seiReader)
        return;
    m_seiReader->seek(timeMs);
    m_seiResync = true;
    m_seiResyncTargetMs = timeMs;
    m_seiResyncFromMs = m_lastTimeMs;
    m_seiResyncClock.start();
}

void VLCPlayer::dispatchSei(qint64 playTimeMs)
{
    if (!m_seiReader)
        return;
    if (m_seiResync) {
        // Only a report behind the target would release messages early.
        const bool stale = playTimeMs > m_seiResyncTargetMs + kSeekLandingToleranceMs
                           && qAbs(playTimeMs - m_seiResyncFromMs) < qAbs(playTimeMs - m_seiResyncTargetMs);
        if (stale && m_seiResyncClock.elapsed() < kSeekResyncTimeoutMs)
            return;
        m_seiResync = false;
    }
    const quint64 session = m_session;
    for (const SeiStreamReader::Message &message : m_seiReader->takeDue(playTimeMs)) {
        emitSei(message.text);
        if (session != m_session)
            return; // a receiver closed the media
    }
}

void VLCPlayer::emitSei(const QString &text)
{
    qCDebug(lcClipdeck).noquote() << QStringLiteral("vlc 帧数据:") + text;
    emit seiObtained(text);
}

// --- libvlc events -------------------------------------------------------------

void VLCPlayer::handleEvents(const libvlc_event_t *event, void *userData)
{
    // libvlc's event thread: only hand over; anything that stops the player here deadlocks.
    auto *self = static_cast<VLCPlayer *>(userData);
    const quint64 session = self->m_session.load();
    switch (event->type) {
    case libvlc_MediaPlayerPlaying:
        postToOwner(self, [self, session] { self->onPlaying(session); });
        break;
    case libvlc_MediaPlayerEndReached:
        postToOwner(self, [self, session] { self->onEndReached(session); });
        break;
    case libvlc_MediaPlayerEncounteredError:
        postToOwner(self, [self, session] { self->onError(session); });
        break;
    case libvlc_MediaPlayerTimeChanged: {
        const qint64 timeMs = event->u.media_player_time_changed.new_time;
        postToOwner(self, [self, session, timeMs] { self->onTimeChanged(session, timeMs); });
        break;
    }
    case libvlc_MediaPlayerSnapshotTaken:
        // On the thread that asked for it, or libvlc's: ScreenShot waits for it.
        self->onSnapshotTaken(event->u.media_player_snapshot_taken.psz_filename);
        break;
    case libvlc_MediaPlayerPositionChanged: {
        const float position = event->u.media_player_position_changed.new_position;
        postToOwner(self, [self, session, position] { self->onPositionChanged(session, position); });
        break;
    }
    default:
        break;
    }
}

void VLCPlayer::onPlaying(quint64 session)
{
    if (session != m_session || !m_mediaPlayer)
        return;
    const qint64 lengthMs = libvlc_media_player_get_length(m_mediaPlayer.get());
    m_lastLengthMs = qMax(m_lastLengthMs, lengthMs);
    if (libvlc_video_get_track_count(m_mediaPlayer.get()) > 0)
        m_sawVideo = true;
    emit duration(lengthMs);
}

void VLCPlayer::onEndReached(quint64 session)
{
    if (session != m_session || !m_mediaPlayer)
        return;
    if (m_seiReader) {
        for (const SeiStreamReader::Message &message : m_seiReader->takeAll()) {
            emitSei(message.text);
            if (session != m_session)
                return;
        }
    }
    const qint64 lengthMs = qMax<qint64>(m_lastLengthMs, libvlc_media_player_get_length(m_mediaPlayer.get()));
    const bool video = m_sawVideo || libvlc_video_get_track_count(m_mediaPlayer.get()) > 0;
    // Something libvlc opened but could not show (not a video at all) is a failure, not an end.
    if (lengthMs <= 0 && !video) {
        emit errorEncountered();
        return;
    }
    emit positionChanged(1.0f);
}

void VLCPlayer::onError(quint64 session)
{
    if (session != m_session)
        return;
    emit errorEncountered();
}

void VLCPlayer::onTimeChanged(quint64 session, qint64 timeMs)
{
    if (session != m_session)
        return;
    m_lastTimeMs = timeMs;
    emit timeChanged(timeMs);
    if (session == m_session)
        dispatchSei(timeMs);
}

void VLCPlayer::onPositionChanged(quint64 session, float position)
{
    if (session != m_session)
        return;
    emit positionChanged(position);
}
