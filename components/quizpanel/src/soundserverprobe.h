#pragma once

// Whether a sound server takes connections, asked before the first sound and,
// while none does, at most once a minute. Without a server Qt's sound backend
// tries to connect again every few seconds and warns each time, for as long as
// the program runs; the probe keeps it unloaded instead, so a machine without
// sound (a virtual display, a server) logs one line, not one every 4 s.

#include <QElapsedTimer>
#include <QString>

#include <functional>

class SoundServerProbe
{
public:
    static constexpr int kRecheckMs = 60000;

    // The address that the sound server's clients connect to, from PULSE_SERVER
    // or the user's runtime folder: a local socket path, or empty when it names
    // a network server (taken as there).
    static QString localSocketPath();

    // True when a server answers. Asks the socket at most once per kRecheckMs
    // while it does not, and logs the first refusal and a later recovery.
    bool available();

    // Test hook: what answers in place of the socket.
    void setConnector(std::function<bool(const QString &path)> connector) { m_connector = std::move(connector); }
    // Test hook: the clock's start, as if the last check were this long ago.
    void pretendLastCheckAgoMs(qint64 ms) { m_lastCheckAgoOffsetMs = ms; }

private:
    static bool connects(const QString &path);

    std::function<bool(const QString &)> m_connector;
    QElapsedTimer m_sinceCheck;
    qint64 m_lastCheckAgoOffsetMs = 0;
    bool m_checked = false;
    bool m_available = false;
    bool m_warned = false;
};
