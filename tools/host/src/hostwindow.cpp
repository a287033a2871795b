/*
 * Shows the sign-in page in a single web view and reacts to the sign-in and sign-out messages that
 * reach the window as custom Qt events. The constructor registers the window and its view with
 * ManagerWindow before it loads the login page. From then on customEvent switches between login
 * page and signed-in page, or hands over to the callback given to setSignedIn, which must be set
 * before the sign-in event arrives to have any effect.
 */
#include "hostwindow.h"

#include "bootutil.h"
#include "configuremanager.h"
#include "customevent.h"
#include "hostlogging.h"
#include "managerwindow.h"
#include "pageview.h"
#include "qcefquerypolicy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QUrl>

HostWindow::HostWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("tamsohost"));
    m_view = new PageView(this, PageView::LoadingStatus::Processing);
    m_view->setObjectName(QStringLiteral("MainCef"));
    setCentralWidget(m_view);
    ManagerWindow::Instance().setMainWindow(this);
    ManagerWindow::Instance().pushCefViewPtr(m_view, QStringLiteral("MainCef"));
    showLoginPage();
}

HostWindow::~HostWindow() = default;

void HostWindow::showLoginPage()
{
    ConfigureManager &config = ConfigureManager::Instance();
    resize(config.getLoginWidth(), config.getLoginHeight());
    m_view->navigateToUrl(config.getLoginUrl());
}

void HostWindow::customEvent(QEvent *event)
{
    if (event->type() != CustomEvent::kEventType) {
        QMainWindow::customEvent(event);
        return;
    }
    const auto *message = static_cast<CustomEvent *>(event);
    switch (message->messageRole()) {
    case CustomEvent::LoginFinished: {
        const QString url = message->message();
        // Signed in: the frame knows the student from now on.
        BootUtil::InitData();
        if (m_signedIn) {
            m_signedIn();
            return;
        }
        // A refused address leaves the login page in place at its size.
        if (!QCefTrustedOrigins::current().isTrusted(QUrl(url))) {
            qCWarning(lcTamsohost) << "the signed-in page is not one of the service's: not opened";
            return;
        }
        m_view->navigateToUrl(url);
        showMaximized();
        break;
    }
    case CustomEvent::LogoutFinished:
        // Undoes the maximising first, so that the login size set next applies to a normal window.
        showNormal();
        showLoginPage();
        break;
    default:
        break;
    }
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}
