#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>

class PageView;

// The host's main window, registered with the window registry (Winkeeper's
// ManagerWindow) as the main window the frame's windows and boxes stand over:
// the service's login page at login size, and once signed in the page the
// sign-in names (the course page), maximised, or, in a player mode, what the
// host does once the student signed in. A sign-out shows the login page
// again. GUI thread only.
class HostWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit HostWindow(QWidget *parent = nullptr);
    ~HostWindow() override;

    PageView *view() const { return m_view; }
    // In place of the course page once signed in (a player mode).
    void setSignedIn(std::function<void()> signedIn) { m_signedIn = std::move(signedIn); }

protected:
    void customEvent(QEvent *event) override;
    // Closing the main window ends the host, whatever else shows.
    void closeEvent(QCloseEvent *event) override;

private:
    void showLoginPage();

    PageView *m_view = nullptr;
    std::function<void()> m_signedIn;
};
