#pragma once

#include <memory>

class HostPlayers;
class HostWindow;

// The host's start and end, in the order a host drives the frame: the
// configuration and the log as the client starts them, the frame's crash
// filter, then the URL table
// (BootUtil::loadData), the controller and its init, the service's login page
// in the main window, the stored login's copy (BootUtil::InitData), the
// version check, analytics' start; at the end analytics' end and the
// controller freed. The host never starts the client's live-class driver.
// With --rewindo or --dualpane the student signed in watches one lesson in
// that standalone player window instead of the course page (HostPlayers).
class HostStartup
{
public:
    HostStartup();
    ~HostStartup();

    // False when the program must end now (the updater started): exitCode().
    bool start();
    // After the event loop.
    void finish();
    int exitCode() const { return m_exitCode; }
    HostWindow *window() const { return m_window.get(); }

private:
    static void prepareEnvironment();
    static void startLog();

    std::unique_ptr<HostPlayers> m_players;
    std::unique_ptr<HostWindow> m_window;
    int m_exitCode = 0;
};
