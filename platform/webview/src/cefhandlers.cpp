/*
 * Supplies what a handler gets when it overrides nothing (download updates ignored, false for file
 * dialogs and key events) and works out a download's percentage from its snapshot.
 */
#include "cefdialoghandler.h"
#include "cefdownloadhandler.h"
#include "cefkeyboardhandler.h"

#include <algorithm>

CefDownloadItem::CefDownloadItem(const Data &data)
    : m_data(data)
{
}

int CefDownloadItem::GetPercentComplete() const
{
    if (m_data.complete)
        return 100;
    // An unknown or zero total cannot be divided by, so -1 stands for no percentage.
    if (m_data.totalBytes <= 0)
        return -1;
    // Multiplying first keeps the integer division useful: 512 of 2048 bytes gives 51200 / 2048 =
    // 25. The clamp holds 100 when more bytes came than announced.
    const qint64 percent = m_data.receivedBytes * 100 / m_data.totalBytes;
    return int(std::clamp<qint64>(percent, 0, 100));
}

CefBeforeDownloadCallback::~CefBeforeDownloadCallback() = default;
CefDownloadItemCallback::~CefDownloadItemCallback() = default;
CefDownloadHandler::~CefDownloadHandler() = default;

void CefDownloadHandler::OnDownloadUpdated(QCefView *, const CefDownloadItem &,
                                           std::shared_ptr<CefDownloadItemCallback>)
{
}

CefFileDialogCallback::~CefFileDialogCallback() = default;
CefDialogHandler::~CefDialogHandler() = default;

bool CefDialogHandler::OnFileDialog(QCefView *, FileDialogMode, const QString &, const QString &,
                                    const QStringList &, int, std::shared_ptr<CefFileDialogCallback>)
{
    return false;
}

CefKeyboardHandler::~CefKeyboardHandler() = default;

bool CefKeyboardHandler::OnPreKeyEvent(QCefView *, const QKeyEvent &, bool *)
{
    return false;
}

bool CefKeyboardHandler::OnKeyEvent(QCefView *, const QKeyEvent &)
{
    return false;
}
