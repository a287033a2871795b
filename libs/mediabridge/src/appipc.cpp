/*
 * Starts a companion program and exchanges length-prefixed messages with it over two local sockets
 * that live on a dedicated thread. Calls on AppIpc that touch the sockets go through
 * onChannelThread to AppIpcIo and block until it has finished; incoming bytes take the other way,
 * from readMessages to AppIpc::deliver and on to the receiver. The receiver pointer and the
 * running flag are atomic because both sides use them. StartApplication must have opened both
 * sockets before SendAppIpcMsg sends anything, and once the reader disconnects, delivery stops
 * until the next successful opening.
 */
#include "appipc.h"

#include "avcallback.h"
#include "jsonrequest.h"
#include "logmanager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <random>

namespace mediabridge {

// Lives on the channel's thread: the two servers, the companion's connections and
// the reader's buffer.
class AppIpcIo : public QObject
{
public:
    explicit AppIpcIo(AppIpc *channel)
        : m_channel(channel)
    {
    }

    bool open(const QString &writeName, const QString &readName)
    {
        // A second StartApplication replaces the servers and connections of the first. If just one
        // server can listen it stays open, but the result is still false.
        close();
        m_writeServer = listen(writeName);
        m_readServer = listen(readName);
        if (m_writeServer)
            connect(m_writeServer, &QLocalServer::newConnection, this, &AppIpcIo::acceptWriter);
        if (m_readServer)
            connect(m_readServer, &QLocalServer::newConnection, this, &AppIpcIo::acceptReader);
        return m_writeServer && m_readServer;
    }

    void close()
    {
        // Sockets first: their disconnection must not end a reader of the next opening.
        for (QLocalSocket **socket : {&m_writer, &m_reader}) {
            if (*socket) {
                (*socket)->disconnect(this);
                (*socket)->abort();
                delete *socket;
                *socket = nullptr;
            }
        }
        // Qt makes accepted sockets children of their server, so the servers go last; the other
        // order would leave m_writer and m_reader pointing at freed objects.
        delete m_writeServer; // closing removes the socket file
        m_writeServer = nullptr;
        delete m_readServer;
        m_readServer = nullptr;
        m_buffer.clear();
        m_skipBytes = 0;
    }

    bool write(const QByteArray &message)
    {
        // A connection may be queued but not yet taken; take it now rather than report that no
        // companion is there.
        if (!m_writer && m_writeServer && m_writeServer->hasPendingConnections())
            acceptWriter();
        if (!m_writer || m_writer->state() != QLocalSocket::ConnectedState)
            return false;
        const QByteArray frame = AppIpc::Frame(message);
        if (m_writer->write(frame) != frame.size())
            return false;
        // waitForBytesWritten returns after partial progress, so this repeats until the whole
        // frame has left Qt's buffer. The timeout applies to each wait, not to the total.
        while (m_writer->bytesToWrite() > 0) {
            if (!m_writer->waitForBytesWritten(AppIpc::kWriteTimeoutMs))
                return false;
        }
        return true;
    }

private:
    QLocalServer *listen(const QString &name)
    {
        auto *server = new QLocalServer(this);
        // Must precede listen(), which applies the option when it creates the socket.
        server->setSocketOptions(QLocalServer::UserAccessOption);
        // A crashed run leaves its socket file behind.
        QLocalServer::removeServer(name);
        if (server->listen(name))
            return server;
        MB_LOG(LogError, "AppIpc::listen") << " name: " << name.toStdString()
                                           << " error: " << server->errorString().toStdString();
        delete server;
        return nullptr;
    }

    void acceptWriter()
    {
        while (QLocalSocket *socket = m_writeServer ? m_writeServer->nextPendingConnection() : nullptr) {
            // A connected writer keeps its place, while one that has dropped is replaced, so a
            // restarted companion can connect again.
            if (m_writer && m_writer->state() == QLocalSocket::ConnectedState) {
                socket->abort(); // one companion at a time
                socket->deleteLater();
                continue;
            }
            delete m_writer;
            m_writer = socket;
        }
    }

    void acceptReader()
    {
        while (QLocalSocket *socket = m_readServer ? m_readServer->nextPendingConnection() : nullptr) {
            if (m_reader) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            m_reader = socket;
            connect(m_reader, &QLocalSocket::readyRead, this, &AppIpcIo::readMessages);
            connect(m_reader, &QLocalSocket::disconnected, this, &AppIpcIo::readerGone);
            // Bytes that arrived before readyRead was connected raise no further signal, so they
            // are read at once.
            readMessages();
        }
    }

    // Cuts the byte stream into messages. One readyRead may bring part of a frame or several
    // frames, so complete ones are taken in a loop and the rest waits in m_buffer.
    void readMessages()
    {
        if (!m_reader)
            return;
        m_buffer.append(m_reader->readAll());
        for (;;) {
            // Discards the body of an oversized message as it arrives. For a length of 5000 with
            // 1000 body bytes buffered, 4000 remain to be skipped and the next call goes on from
            // there.
            if (m_skipBytes > 0) {
                const qint64 skipped = qMin<qint64>(m_skipBytes, m_buffer.size());
                m_buffer.remove(0, int(skipped));
                m_skipBytes -= skipped;
                if (m_skipBytes > 0)
                    return;
            }
            if (m_buffer.size() < AppIpc::kLengthBytes)
                return;
            const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
            // Tested before the casts to int below, so those see 4096 at most. A length of 4096
            // passes, and 0 delivers an empty message.
            if (length > quint32(AppIpc::kMaxMessageBytes)) {
                MB_LOG(LogWarning, "AppIpc::readMessages") << " skipped a message of " << length << " bytes";
                m_buffer.remove(0, AppIpc::kLengthBytes);
                m_skipBytes = length;
                continue;
            }
            if (m_buffer.size() < AppIpc::kLengthBytes + int(length))
                return;
            const QByteArray message = m_buffer.mid(AppIpc::kLengthBytes, int(length));
            // Taken off the buffer before the receiver runs, so the buffer already starts at the
            // next frame if the receiver calls back into the channel.
            m_buffer.remove(0, AppIpc::kLengthBytes + int(length));
            m_channel->deliver(message);
        }
    }

    void readerGone()
    {
        if (m_reader) {
            m_reader->disconnect(this);
            // This runs inside the socket's own disconnected signal, so the object must outlive
            // the call.
            m_reader->deleteLater();
            m_reader = nullptr;
        }
        m_channel->readerEnded();
    }

    // Not owned: AppIpc owns this object and ends the thread before destroying it.
    AppIpc *m_channel;
    QLocalServer *m_writeServer = nullptr;
    QLocalServer *m_readServer = nullptr;
    QLocalSocket *m_writer = nullptr;
    QLocalSocket *m_reader = nullptr;
    QByteArray m_buffer;
    // While this is above zero, the buffer starts with bytes to discard, not with a length.
    qint64 m_skipBytes = 0;
};

namespace {

constexpr int kSuffixLowest = 999;
constexpr int kSuffixCount = 2; // 999 and 1000
// Both sides must use the same seed, or their socket names may differ.
constexpr std::mt19937::result_type kSuffixSeed = 2020;

// Runs fn on the channel's thread and returns its result.
template <typename Fn>
bool onChannelThread(QThread *thread, AppIpcIo *io, Fn fn)
{
    // A blocking queued call to the current thread would deadlock, so work already on the
    // channel's thread, such as a call made by the receiver, runs directly.
    if (QThread::currentThread() == thread)
        return fn();
    bool result = false;
    QMetaObject::invokeMethod(io, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

AppIpc::AppIpc() = default;

AppIpc::~AppIpc()
{
    if (!m_thread)
        return;
    // Cleared first so that deliver drops messages still coming in. The sockets are then closed on
    // the thread they belong to, while its event loop still runs.
    m_running = false;
    onChannelThread(m_thread.get(), m_io.get(), [this] {
        m_io->close();
        return true;
    });
    m_thread->quit();
    m_thread->wait();
    // The channel's objects go after its thread has ended.
    m_io.reset();
    m_thread.reset();
}

int AppIpc::ChannelSuffix()
{
    std::mt19937 engine(kSuffixSeed);
    // Uses the engine's raw output because the standard fixes it, while the results of its
    // distributions vary between libraries.
    return kSuffixLowest + static_cast<int>(engine() % kSuffixCount);
}

// "/opt/cam tool.exe" gives "cam_tool.exe". The ranges are plain ASCII, so accented letters become
// '_' too, and different programs can end up with the same name, as "a b" and "a_b" do.
QString AppIpc::ProgramNamePart(const QString &appName)
{
    QString name = QFileInfo(appName).fileName();
    for (QChar &c : name) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                           || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!plain)
            c = QLatin1Char('_');
    }
    return name;
}

QString AppIpc::WriteChannelName(const QString &appName)
{
    return QStringLiteral("Write") + ProgramNamePart(appName) + QString::number(ChannelSuffix());
}

QString AppIpc::ReadChannelName(const QString &appName)
{
    return QStringLiteral("Read") + ProgramNamePart(appName) + QString::number(ChannelSuffix());
}

QByteArray AppIpc::Frame(const QByteArray &message)
{
    QByteArray frame(kLengthBytes, '\0');
    // "hi" becomes the bytes 00 00 00 02 68 69.
    qToBigEndian<quint32>(quint32(message.size()), frame.data());
    frame.append(message);
    return frame;
}

void AppIpc::SetAppIpcCallback(AppIpcCallback *callback)
{
    m_receiver.store(callback);
}

bool AppIpc::IsReading() const
{
    return m_running.load();
}

bool AppIpc::ensureThread()
{
    if (m_thread)
        return true;
    // The channel's thread runs an event loop, which needs the application object.
    if (!QCoreApplication::instance())
        return false;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("AppIpc"));
    m_io = std::make_unique<AppIpcIo>(this);
    // Moved before any server exists, so the servers and sockets made later in open() belong to
    // the channel's thread.
    m_io->moveToThread(m_thread.get());
    m_thread->start();
    return true;
}

bool AppIpc::StartApplication(const char *request)
{
    JsonRequest req(request);
    std::string appName;
    if (!req.Read([&](const KeyReader &keys) { keys.Read("appName", appName); }))
        return false;
    if (appName.empty())
        return true;

    m_programName = QString::fromStdString(appName);
    const QString writeName = WriteChannelName(m_programName);
    const QString readName = ReadChannelName(m_programName);
    bool pipesOpen = false;
    if (ensureThread()) {
        pipesOpen = onChannelThread(m_thread.get(), m_io.get(), [&] { return m_io->open(writeName, readName); });
    }
    m_pipesOpen = pipesOpen;
    // Set before the program starts, so its first message is not dropped by deliver. Unlike
    // m_pipesOpen, this flag also falls when the reader disconnects; sending remains possible
    // then.
    m_running = pipesOpen;

    // No shell: the name is the program, started with no arguments.
    const bool started = QProcess::startDetached(m_programName, QStringList());
    MB_LOG(LogInfo, "AppIpc::StartApplication") << " pipes: " << (pipesOpen ? "true" : "false")
                                                << " started: " << (started ? "true" : "false")
                                                << " params: " << req.LogText();
    return pipesOpen && started;
}

bool AppIpc::SendAppIpcMsg(const char *request)
{
    // Open pipes also imply that m_thread and m_io exist, which the call below relies on.
    if (!m_pipesOpen)
        return false;
    JsonRequest req(request);
    std::string msg;
    if (!req.Read([&](const KeyReader &keys) { keys.Read("msg", msg); }))
        return false;
    const QByteArray message = QByteArray::fromStdString(msg);
    return onChannelThread(m_thread.get(), m_io.get(), [&] { return m_io->write(message); });
}

void AppIpc::deliver(const QByteArray &message)
{
    if (!m_running.load())
        return;
    // Loaded once into a local, so a concurrent reset to null cannot slip in between the test and
    // the call. No length is passed, so a receiver that reads the message as a C string stops at
    // its first zero byte.
    if (AppIpcCallback *receiver = m_receiver.load())
        receiver->onRecvMessage(message.constData()); // QByteArray keeps its bytes zero-terminated
}

void AppIpc::readerEnded()
{
    // The receiver is dropped as well, so it has to be set again before a later companion's
    // messages can reach it.
    m_running = false;
    m_receiver.store(nullptr);
}

} // namespace mediabridge
