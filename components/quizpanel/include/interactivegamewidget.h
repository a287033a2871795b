#pragma once

#include "quizpanel_export.h"

#include <QRect>
#include <QString>
#include <QUrl>
#include <QWidget>

class CefView;
class QCefView;
class QGridLayout;
class QTimer;

// The frame over the courseware area that shows an interactive game page.
// showGame composes the page's address from the configured game domain, the
// game's identity and the caller's query, loads it a moment later and marks
// the application as gaming ("isInteractiveGaming"); hideGame blanks and hides
// the page. The page's queries take the road of every view, so the query
// policy judges them by the page's origin. GUI thread only.
class QUIZPANEL_EXPORT InteractiveGameWidget : public QWidget
{
    Q_OBJECT
public:
    // The page loads this long after showGame.
    static constexpr int kLoadDelayMs = 500;

    InteractiveGameWidget(QWidget *parent, const QRect &geometry);
    ~InteractiveGameWidget() override;

    // With fromProperties the game comes from the properties "gameTheme",
    // "gameUrl" and "publishGameId" and gameJson is not read; otherwise from
    // gameJson's members of those names. Game data that does not parse shows
    // nothing and leaves "isInteractiveGaming" as it was.
    void showGame(const QString &gameJson, const QString &extraQuery, bool fromProperties);
    // Not gaming any more, the page blank (a load still pending is dropped), hidden.
    void hideGame();
    // Navigates to url after kLoadDelayMs; a later call replaces a pending one.
    void loadWebUrl(const QString &url);
    // The text as a page message ("receiveMessage" with "msg").
    void notifyJs(const QString &message);
    QCefView *getCefViewPtr() const;

    // Every value percent-encoded; the extra query's items are added between
    // the game id and "env".
    static QUrl gameAddress(const QString &gameDomain, const QString &publishGameId, const QString &extraQuery,
                            const QString &environment, const QString &apiBaseUrl, const QString &gameTheme,
                            const QString &gameUrl);

    // Test hook: values below 1 restore kLoadDelayMs.
    static void setLoadDelayMs(int delayMs);
    static int loadDelayMs();

private:
    QGridLayout *m_layout = nullptr;
    CefView *m_cefView = nullptr;
    QTimer *m_loadTimer = nullptr;
    QString m_pendingUrl;
    QString m_gameDomain;
    QString m_environment;
    QString m_apiBaseUrl;
};
