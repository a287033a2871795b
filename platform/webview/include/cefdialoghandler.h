#pragma once

#include "webview_export.h"

#include <QString>
#include <QStringList>

#include <memory>

class QCefView;

// Answer to a page's file dialog when the handler takes it over. Answer it
// before OnFileDialog returns: a dialog left unanswered counts as canceled.
class WEBVIEW_EXPORT CefFileDialogCallback
{
public:
    virtual ~CefFileDialogCallback();
    virtual void Continue(int selectedAcceptFilter, const QStringList &filePaths) = 0;
    virtual void Cancel() = 0;
};

// File-dialog hook of a view (runs on the GUI thread; not owned by the view).
class WEBVIEW_EXPORT CefDialogHandler
{
public:
    enum FileDialogMode { FileDialogOpen, FileDialogOpenMultiple };

    virtual ~CefDialogHandler();

    // Return false to let the browser show its own dialog; true when the
    // handler answered through the callback.
    virtual bool OnFileDialog(QCefView *browser, FileDialogMode mode, const QString &title,
                              const QString &defaultFilePath, const QStringList &acceptFilters,
                              int selectedAcceptFilter,
                              std::shared_ptr<CefFileDialogCallback> callback);
};
