#pragma once

// The client's main window: the main web view on the login page, registered
// with the window registry as the parent of every other window. It follows
// the login store's sign-in and sign-out events, keeps the classroom windows
// in step with its own window state, and owns the road out of the program:
// log upload on close, the quit question and the release of the engines.

#include "signinnavigation.h"

#include <QMainWindow>
#include <QString>

class MainCefView;
class QAction;
class QHideEvent;
class QWidget;

class Tamsodesk : public QMainWindow
{
    Q_OBJECT
public:
    // After a sign-in or sign-out the transition page shows this long before
    // the next page is opened.
    static constexpr int kPendingLoadDelayMs = 200;
    // The notice about a failed preparation waits until the window is up.
    static constexpr int kInitFailureDelayMs = 1000;
    // The destructor lets queued work of the view finish for at most this long.
    static constexpr int kShutdownEventsMs = 1000;

    static QString windowTitleText() { return QStringLiteral("Tamso学生端"); }
    static QString quitQuestionText() { return QStringLiteral("确定退出程序吗?"); }
    static QString initFailureText() { return QStringLiteral("软件初始化失败,请联系Tamso教育售后!"); }

    // Test hook: shortens both delays; values below 1 restore the defaults.
    static void setDelaysForTest(int pendingLoadDelayMs, int initFailureDelayMs);

    explicit Tamsodesk(QWidget *parent = nullptr);
    ~Tamsodesk() override;

    // One-time preparations (client database tables, the log shortcut);
    // false when the client cannot run.
    bool init();

    bool event(QEvent *event) override;

    MainCefView *mainCefView() const { return m_mainCefView; }
    QWidget *inheritWidget() const { return m_inheritWidget; }
    QAction *openLogAction() const { return m_openLogAction; }
    QString loginUrl() const { return m_loginUrl; }
    int loginWidth() const { return m_loginWidth; }
    int loginHeight() const { return m_loginHeight; }
    bool initSucceeded() const { return m_initSucceeded; }
    SignInNavigation::PendingLoad pendingLoad() const { return m_navigation.pending(); }
    QString targetUrl() const { return m_navigation.targetUrl(); }

public slots:
    // Asks "确定退出程序吗?"; on OK hands the logs to the log sender, leaves a
    // class still open, releases the Agora engines, hides the window and ends
    // the event loop with 0. Always true.
    bool quitApp();
    void slotLoadEnd();
    void showCreditTip();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void handleCustomEvent(QEvent *event);
    void handleCloseRequest(QEvent *event);
    void navigate(const QString &url);
    static int pendingLoadDelayMs();
    static int initFailureDelayMs();

    MainCefView *m_mainCefView = nullptr;
    QWidget *m_centralWidget = nullptr;
    QWidget *m_inheritWidget = nullptr;
    QAction *m_openLogAction = nullptr;
    QString m_loginUrl;
    int m_loginWidth = 0;
    int m_loginHeight = 0;
    SignInNavigation m_navigation;
    bool m_initSucceeded = false;
};
