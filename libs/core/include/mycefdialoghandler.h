#pragma once

#include "core_export.h"

#include "cefdialoghandler.h"

// The main web view's file dialogs: the browser shows its own.
class CORE_EXPORT MyCefDialogHandler : public CefDialogHandler
{
public:
    bool OnFileDialog(QCefView *browser, FileDialogMode mode, const QString &title,
                      const QString &defaultFilePath, const QStringList &acceptFilters,
                      int selectedAcceptFilter,
                      std::shared_ptr<CefFileDialogCallback> callback) override;
};
