/*
 * Supplies dialog and keyboard handlers that step aside: returning false tells the browser that
 * nothing was handled, so its default behaviour goes on.
 */
#include "mycefdialoghandler.h"
#include "mycefkeyboardhandler.h"

bool MyCefDialogHandler::OnFileDialog(QCefView *browser, FileDialogMode mode, const QString &title,
                                      const QString &defaultFilePath, const QStringList &acceptFilters,
                                      int selectedAcceptFilter,
                                      std::shared_ptr<CefFileDialogCallback> callback)
{
    Q_UNUSED(browser)
    Q_UNUSED(mode)
    Q_UNUSED(title)
    Q_UNUSED(defaultFilePath)
    Q_UNUSED(acceptFilters)
    Q_UNUSED(selectedAcceptFilter)
    callback.reset();
    // The callback is never answered here; with false the browser opens its own file dialog, and
    // the reset above only gives up this reference.
    return false;
}

bool MyCefKeyboardHandler::OnPreKeyEvent(QCefView *browser, const QKeyEvent &event,
                                         bool *isKeyboardShortcut)
{
    Q_UNUSED(browser)
    Q_UNUSED(event)
    Q_UNUSED(isKeyboardShortcut)
    return false;
}

bool MyCefKeyboardHandler::OnKeyEvent(QCefView *browser, const QKeyEvent &event)
{
    Q_UNUSED(browser)
    Q_UNUSED(event)
    return false;
}
