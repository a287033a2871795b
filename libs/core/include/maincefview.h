#pragma once

#include "core_export.h"

#include "downloadtaskinfo.h"
#include "pageview.h"

#include <memory>

class MyCefDialogHandler;
class MyCefDownloadHandler;
class MyCefKeyboardHandler;

// The main window's web view: the client's own pages (login, courses,
// transition and error pages). Queries take the road every page view takes
// to the command bridge; native code pushes page messages (PageView) and
// download reports ("DownloadTask") back.
class CORE_EXPORT MainCefView : public PageView
{
    Q_OBJECT
public:
    // The client's view: installs the dialog, download and keyboard handlers.
    MainCefView(const QString &url, QWidget *parent = nullptr, bool showLoading = false);
    // A blank view without handlers until InitHandler.
    explicit MainCefView(QWidget *parent = nullptr, bool showLoading = false);
    ~MainCefView() override;

    void InitHandler();

    MyCefDownloadHandler *getDownloadHandler() const;

    // A local page shipped with the client, under the application folder.
    static QString localPagePath(const QString &fileName);
    // Load errors of this run, over every view. The first kErrorPageLimit - 1
    // of them show the error page.
    static int loadErrorCount();
    static constexpr int kErrorPageLimit = 99;
    static void resetLoadErrorCountForTest();

    bool eventFilter(QObject *watched, QEvent *event) override;

    void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward) override;
    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override;
    void onQCefUrlRequest(const QString &url) override;
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override;

signals:
    void sigLoadError();
    void sigLoadEnd();

public slots:
    void slotDownloadReceiveBytes(int taskId, DownLoadState state, unsigned int bytes);
    void slotDownloadInfo(int taskId, DownLoadState state, const QString &data);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Owned by the view; unset from the browser before they go.
    std::unique_ptr<MyCefDownloadHandler> m_downloadHandler;
    std::unique_ptr<MyCefDialogHandler> m_dialogHandler;
    std::unique_ptr<MyCefKeyboardHandler> m_keyboardHandler;
    bool m_showLoading = false;
};
