/*
 * Builds the main window around one web view and turns application events into page changes. The
 * constructor prepares the database, creates the view on the login address and hands the view, its
 * download handler and a parent widget to shared registries. A sign-in or sign-out event requests
 * the transition page and stores a pending step; the next load end takes that step and, after a
 * short delay, resizes the window and opens the target or login page. A confirmed quit ends the
 * event loop, and the destructor then releases the web views.
 */
#include "tamsodesk.h"

#include "appdatamanager.h"
#include "classroomwindowsync.h"
#include "configuremanager.h"
#include "credittip.h"
#include "customevent.h"
#include "dbmanager.h"
#include "downloaddirectorymanager.h"
#include "hiddenfolder.h"
#include "interactionlivemanager.h"
#include "loguploadstarter.h"
#include "maincefview.h"
#include "managerinvoke.h"
#include "managerwindow.h"
#include "modalbox.h"
#include "path.h"
#include "pdfdatacache.h"
#include "qcefsetting.h"
#include "rtcmanager.h"
#include "tamsodesklogging.h"
#include "videodatacache.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

int s_pendingLoadDelayMs = 0;
int s_initFailureDelayMs = 0;

// Read by Qt's own PNG reader: an image read from a path alone (or with a format that
// no plugin claims) is first offered to every image-format plugin, which loads each of
// them at start.
QImage readPng(const QString &path)
{
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

void Tamsodesk::setDelaysForTest(int pendingLoadDelayMs, int initFailureDelayMs)
{
    s_pendingLoadDelayMs = pendingLoadDelayMs;
    s_initFailureDelayMs = initFailureDelayMs;
}

int Tamsodesk::pendingLoadDelayMs()
{
    // Only a positive override counts: 50 gives 50 ms, while 0 or -5 falls back to the default 200
    // ms.
    return s_pendingLoadDelayMs > 0 ? s_pendingLoadDelayMs : kPendingLoadDelayMs;
}

int Tamsodesk::initFailureDelayMs()
{
    return s_initFailureDelayMs > 0 ? s_initFailureDelayMs : kInitFailureDelayMs;
}

Tamsodesk::Tamsodesk(QWidget *parent) : QMainWindow(parent)
{
    // A normal window that cannot be maximised by the user: it keeps the
    // login size until a sign-in maximises it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ManagerWindow::Instance().setMainWindow(this);

    setWindowTitle(windowTitleText());
    setWindowIcon(QIcon(QPixmap::fromImage(readPng(QStringLiteral(":/images/Images/logo.png")))));

    ConfigureManager &config = ConfigureManager::Instance();
    m_loginWidth = config.getLoginWidth();
    m_loginHeight = config.getLoginHeight();
    setFixedSize(m_loginWidth, m_loginHeight);

    // A failure does not stop the constructor: the view and the registrations below are still
    // made. The notice waits for a timer because exit() has no effect before the event loop runs.
    m_initSucceeded = init();
    if (!m_initSucceeded) {
        qCCritical(lcTamsodesk) << "初始化失败关闭软件";
        QTimer::singleShot(initFailureDelayMs(), this, [this]() {
            ModalBox::information(this, QStringLiteral("提示"), initFailureText(), QMessageBox::Ok);
            QCoreApplication::exit(0);
        });
    }

    QCefSetting::setLogfile(PATH::Instance().cefLogFile());

    m_loginUrl = config.getLoginUrl();
    qCInfo(lcTamsodesk) << "loginUrl" << m_loginUrl;

    m_mainCefView = new MainCefView(m_loginUrl, nullptr, true);
    // Both attributes are set before the view gets a parent: it has its own native window for the
    // browser, without forcing the central widget above it to become native too.
    m_mainCefView->setAttribute(Qt::WA_NativeWindow);
    m_mainCefView->setAttribute(Qt::WA_DontCreateNativeAncestors);

    // The registry may outlive the view: a page message after the window has
    // gone is dropped rather than sent to a deleted view.
    QPointer<MainCefView> view(m_mainCefView);
    ManagerWindow::Instance().setMaincefInvokeJs([view](const QCefEvent &event) {
        if (view)
            view->InvokeJs(event);
    });
    ManagerWindow::Instance().pushCefViewPtr(m_mainCefView, QStringLiteral("MainCef"));
    ManagerInvoke::Instance().setDownloadHandler(m_mainCefView->getDownloadHandler());

    m_centralWidget = new QWidget;
    setCentralWidget(m_centralWidget);
    auto *layout = new QGridLayout(m_centralWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view was made without a parent; adding it to the layout makes it a child of the central
    // widget, which deletes it with the window.
    layout->addWidget(m_mainCefView, 0, 0);

    connect(m_mainCefView, &MainCefView::sigLoadEnd, this, &Tamsodesk::slotLoadEnd, Qt::UniqueConnection);

    m_inheritWidget = new QWidget(this);
    ManagerWindow::Instance().setInheritWidget(m_inheritWidget);

    VideoDataCache::Instance().importOldVideoData();
    PdfDataCache::Instance().importOldPdfData();
}

Tamsodesk::~Tamsodesk()
{
    qCInfo(lcTamsodesk) << "Tamsodesk::~Tamsodesk()";
    // Runs while the child widgets still exist, since the base class deletes them only after this
    // body. The event pass then lets work queued by the release finish, for up to 1000 ms.
    ManagerWindow::Instance().releaseCefView();
    QCoreApplication::processEvents(QEventLoop::AllEvents, kShutdownEventsMs);
}

bool Tamsodesk::init()
{
    // Without a database nothing below is done, so openLogAction() stays null after a failed
    // init().
    if (!DBManager::initDB())
        return false;

    const QString cacheRoot = DownloadDirectoryManager::storedDirectory();
    // An empty directory must be skipped: the joined path would be "/视频", a folder at the root of
    // the file system.
    if (!cacheRoot.isEmpty())
        hideFolder(cacheRoot + QStringLiteral("/视频"));

    m_openLogAction = new QAction(QStringLiteral("&openLogAction"), this);
    m_openLogAction->setAutoRepeat(false);
    m_openLogAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    // The action sits in no menu, so it must be added to the window for Ctrl+L to reach it. With
    // auto-repeat off, holding the keys opens the folder once.
    addAction(m_openLogAction);
    connect(m_openLogAction, &QAction::triggered, this, []() {
        QDesktopServices::openUrl(QUrl::fromLocalFile(PATH::Instance().logDir()));
    });
    return true;
}

bool Tamsodesk::event(QEvent *event)
{
    switch (int(event->type())) {
    case CustomEvent::kEventType:
        handleCustomEvent(event);
        return true;
    case QEvent::WindowStateChange:
        ClassroomWindowSync::forwardWindowStateChange();
        return QWidget::event(event);
    // Handled here without passing the event on, so Qt's own close handling never runs and the
    // window stays open until quitApp() decides.
    case QEvent::Close:
        handleCloseRequest(event);
        return true;
    default:
        return QWidget::event(event);
    }
}

void Tamsodesk::handleCustomEvent(QEvent *event)
{
    // Only the login store's events carry a role; anything else of this type
    // is consumed without effect.
    const auto *custom = dynamic_cast<const CustomEvent *>(event);
    if (!custom)
        return;
    switch (custom->messageRole()) {
    case CustomEvent::LogoutFinished:
        navigate(SignInNavigation::transitionPageUrl());
        m_navigation.signedOut();
        break;
    case CustomEvent::LoginFinished:
        navigate(SignInNavigation::transitionPageUrl());
        // The event's message is the address to open. It is kept until the transition page has
        // loaded, when slotLoadEnd() uses it.
        m_navigation.signedIn(custom->message());
        showCreditTip();
        break;
    default:
        break;
    }
}

void Tamsodesk::handleCloseRequest(QEvent *event)
{
    event->ignore();
    quitApp();
}

void Tamsodesk::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
}

bool Tamsodesk::quitApp()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), quitQuestionText(),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    const bool answeredByHook = ModalBox::hasAnswerer();
    const int result = ModalBox::exec(&box);
    // With an answerer installed, the result of exec() is itself the button value; otherwise the
    // clicked button is mapped back to its standard value, as its text was changed above.
    const int button = answeredByHook ? result : int(box.standardButton(box.clickedButton()));
    if (button == QMessageBox::Ok) {
        // Only a confirmed quit hands the run's logs to the sender: a cancelled
        // prompt sends nothing.
        if (LogUploadStarter(PATH::Instance().appDir()).start(AppDataManager::getInstance()->getUserInfo().mobile))
            qCInfo(lcTamsodesk) << "Upload log";
        // A class still open is left as a forced leave leaves it: the leave
        // request, the end of its reporting, the room.
        InteractionLiveManager::getInstance()->logout();
        // The engines go only after the class has been left. exit() below merely ends the event
        // loop; the window is destroyed later, when main() leaves its scope.
        RtcManager::getInstance()->destroyAgoraRtc();
        hide();
        QCoreApplication::exit(0);
    }
    return true;
}

void Tamsodesk::slotLoadEnd()
{
    // Every finished load arrives here, including the one of the page opened below. Taking the
    // step clears it, so that load finds None; otherwise the same page would be opened again and
    // again.
    switch (m_navigation.takePending()) {
    case SignInNavigation::PendingLoad::BackToLogin:
        QTimer::singleShot(pendingLoadDelayMs(), this, [this]() {
            ManagerWindow::Instance().setMainWindowSize(m_loginWidth, m_loginHeight, false);
            navigate(m_loginUrl);
            repaint();
        });
        break;
    case SignInNavigation::PendingLoad::OpenTarget:
        QTimer::singleShot(pendingLoadDelayMs(), this, [this]() {
            ManagerWindow::Instance().setMaxWindow();
            // The address is read when the timer fires, not when it is set: a second sign-in
            // within the delay makes this open the newer target.
            navigate(m_navigation.targetUrl());
        });
        break;
    case SignInNavigation::PendingLoad::None:
        break;
    }
}

void Tamsodesk::showCreditTip()
{
    CreditTip::run(this);
}

void Tamsodesk::navigate(const QString &url)
{
    if (m_mainCefView)
        m_mainCefView->navigateToUrl(url);
}
