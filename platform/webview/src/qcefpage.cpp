/*
 * Ties an engine page to its view: navigations and new windows go out through two callbacks, file
 * choices through the view's dialog handler. A new window is given a QCefPopupCatcher, which loads
 * nothing, passes the first real address back to the page's onUrlRequest and deletes itself.
 */
#include "qcefpage.h"

#include "cefdialoghandler.h"
#include "qcefprofile.h"
#include "qcefview.h"

#include <QTimer>

namespace {

// Keeps the first answer for chooseFiles() to read: a Continue after an earlier Continue or Cancel
// is ignored, and Cancel alone leaves the list empty.
class FileDialogCallback : public CefFileDialogCallback
{
public:
    void Continue(int, const QStringList &filePaths) override
    {
        if (!answered) {
            answered = true;
            files = filePaths;
        }
    }

    void Cancel() override { answered = true; }

    bool answered = false;
    QStringList files;
};

} // namespace

QCefPage::QCefPage(QWebEngineProfile *profile, QCefView *view, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_view(view)
{
}

bool QCefPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    return !onNavigationRequest || onNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage *QCefPage::createWindow(WebWindowType)
{
    // No second window: the view decides what a popup's address means.
    auto notify = [view = m_view, this](const QUrl &url) {
        // The captured view is a QPointer and turns null when the view is gone. The page itself is
        // the catcher's parent, so it outlives the callback.
        if (view && onUrlRequest)
            onUrlRequest(url);
    };
    return new QCefPopupCatcher(profile(), notify, this);
}

QStringList QCefPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                  const QStringList &acceptedMimeTypes)
{
    CefDialogHandler *handler = m_view ? m_view->dialogHandler() : nullptr;
    if (handler) {
        auto callback = std::make_shared<FileDialogCallback>();
        const auto dialogMode = mode == FileSelectOpenMultiple ? CefDialogHandler::FileDialogOpenMultiple
                                                               : CefDialogHandler::FileDialogOpen;
        // A handler that returns true must have answered by then, since the files are read right
        // away; an empty list means nothing was chosen. On false the engine's own dialog opens.
        if (handler->OnFileDialog(m_view, dialogMode, QString(), oldFiles.value(0), acceptedMimeTypes,
                                  0, callback))
            return callback->files;
    }
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

void QCefPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                        int lineNumber, const QString &sourceID)
{
    if (level == InfoMessageLevel)
        return;
    QCefProfile::instance()->log(QStringLiteral("console %1:%2: %3").arg(QCefProfile::loggable(QUrl(sourceID))).arg(lineNumber).arg(message));
}

QCefPopupCatcher::QCefPopupCatcher(QWebEngineProfile *profile, std::function<void(const QUrl &)> onUrl,
                                   QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_onUrl(std::move(onUrl))
{
    // A second way to learn the address besides acceptNavigationRequest(); m_done keeps the two
    // from reporting twice.
    connect(this, &QWebEnginePage::urlChanged, this, &QCefPopupCatcher::caught);
    QTimer::singleShot(kLifetimeMs, this, [this] {
        // An address that turns up between here and the deletion is no longer reported.
        m_done = true;
        deleteLater();
    });
}

bool QCefPopupCatcher::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    if (isMainFrame)
        caught(url);
    return false;
}

void QCefPopupCatcher::caught(const QUrl &url)
{
    // A popup opens on about:blank before it goes anywhere.
    if (m_done || url.isEmpty() || url == QUrl(QStringLiteral("about:blank")))
        return;
    // Set before the report is queued, so another address arriving in the meantime does not queue
    // a second one.
    m_done = true;
    // Report from the event loop, not from inside the engine's call.
    QTimer::singleShot(0, this, [this, url] {
        if (m_onUrl)
            m_onUrl(url);
        deleteLater();
    });
}
