#pragma once

#include <QPointer>
#include <QWebEnginePage>

#include <functional>

class QCefView;

// The engine page behind a view: new windows become URL requests, every
// navigation is put to the view before it starts, file dialogs go to the
// view's dialog handler, console lines to the log.
class QCefPage : public QWebEnginePage
{
    Q_OBJECT

public:
    QCefPage(QWebEngineProfile *profile, QCefView *view, QObject *parent);

    QCefView *view() const { return m_view; }

    // Called with the address of every new-window or popup navigation.
    std::function<void(const QUrl &)> onUrlRequest;
    // Decides whether a navigation of this page starts; every one does without it.
    std::function<bool(const QUrl &, NavigationType, bool isMainFrame)> onNavigationRequest;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;

private:
    QPointer<QCefView> m_view;
};

// Stands in for a new window just long enough to learn where it would go.
class QCefPopupCatcher : public QWebEnginePage
{
    Q_OBJECT

public:
    // A popup that never navigates (window.open() without an address) is dropped.
    static constexpr int kLifetimeMs = 10000;

    QCefPopupCatcher(QWebEngineProfile *profile, std::function<void(const QUrl &)> onUrl, QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    void caught(const QUrl &url);

    std::function<void(const QUrl &)> m_onUrl;
    bool m_done = false;
};
