#pragma once
// The channel to a companion program: Mediabridge starts the program and talks to it
// over two local sockets, one it writes messages into ("Write" + program + suffix)
// and one it reads messages from ("Read" + program + suffix). The companion connects
// to both under the names it derives the same way from its own file name. Only this
// user can open the sockets.
//
// Local sockets carry a byte stream, so each message travels as a 4-byte big-endian
// length and its bytes. A message read is at most 4096 bytes; a longer one is
// skipped. Messages read arrive at the AppIpcCallback on the channel's own thread,
// which also waits for the companion to connect.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class AppIpcCallback;
class QThread;

namespace mediabridge {

class AppIpcIo;

class AppIpc
{
public:
    static constexpr int kMaxMessageBytes = 4096;
    static constexpr int kLengthBytes = 4;
    // A write waits this long at most for the companion to take the bytes.
    static constexpr int kWriteTimeoutMs = 5000;

    AppIpc();
    virtual ~AppIpc();
    AppIpc(const AppIpc &) = delete;
    AppIpc &operator=(const AppIpc &) = delete;

    void SetAppIpcCallback(AppIpcCallback *callback);
    // "appName": the program to start. Empty: true, nothing done. Otherwise opens the
    // sockets, then starts the program; true only if both succeeded.
    bool StartApplication(const char *request);
    // "msg": one message to the companion; true when all its bytes were written.
    bool SendAppIpcMsg(const char *request);

    // Whether the reader is waiting for or reading the companion's messages.
    bool IsReading() const;

    // The names both sides derive. The suffix is 999 + (the first output of the
    // standard 32-bit Mersenne Twister seeded with 2020) mod 2: the same on every run
    // and for every program, computed the same way with any standard library.
    static int ChannelSuffix();
    // The program's file name, with characters other than letters, digits, '.', '_'
    // and '-' replaced by '_', so a name can never point outside the socket folder.
    static QString ProgramNamePart(const QString &appName);
    static QString WriteChannelName(const QString &appName);
    static QString ReadChannelName(const QString &appName);
    // One message as it travels: its length, then its bytes.
    static QByteArray Frame(const QByteArray &message);

private:
    friend class AppIpcIo;
    void deliver(const QByteArray &message);
    void readerEnded();
    bool ensureThread();

    std::atomic<AppIpcCallback *> m_receiver{nullptr};
    std::atomic<bool> m_running{false};
    QString m_programName;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<AppIpcIo> m_io;
    bool m_pipesOpen = false;
};

} // namespace mediabridge
