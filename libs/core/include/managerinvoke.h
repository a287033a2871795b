#pragma once

#include "core_export.h"

#include "themedownloadtask.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class GameRoomData;
class MyCefDownloadHandler;
class QCefView;

// The command bridge between the web pages and native code. Page queries
// reach it on one road: the browser layer reads each query once and every
// web view hands that value, through QueryRouter, to the window registry,
// with which this object registers its dispatch (both stages on one reply)
// when it is created. The commands, with the trust each
// was registered with, live in QueryCommands; the theme notice, the quit
// question, the chat bans and the game's room data in classes of their own.
// GUI thread only.
class CORE_EXPORT ManagerInvoke : public QObject
{
public:
    static ManagerInvoke &Instance();

    // The first stage alone, on the request text: true when it handled the
    // query (also a request that is not a JSON object, or a failed command),
    // false when the name is not one of its own.
    bool parseRequest(const QString &request, QJsonObject &reply);
    // The second stage alone, on the request text: false for a name that no
    // command has (after answering it) and when a command reports unhandled.
    bool parseRequestInvokeC(const QString &request, QJsonObject &reply);

    // n or more parameters pass; fewer write "return" false and
    // "message" "Too few parameters".
    static bool checkParamCount(const QJsonArray &params, const int &count, QJsonObject &reply);
    // Each refuses null; see the conversion table of the web query form.
    static bool getParamByTypeInt(const QJsonValue &value, int &result);
    static bool getParamByTypeString(const QJsonValue &value, QString &result);
    static bool getParamByTypeStringList(const QJsonValue &value, QStringList &result);

    // The main web view's download handler, for APP.DownloadControl; not owned.
    void setDownloadHandler(MyCefDownloadHandler *handler);

    // Asks the question over the main window; on OK closes the open
    // second-screen, live and playback windows. Always true.
    bool forceQuitPlayer(const QString &question, const QString &confirmText, const QString &cancelText);

    // The player theme notice (ThemeNotice): the notice to one view, the
    // start for the current target, one retry step and the fetch's end.
    void NotifyCef(QCefView *view, const QString &skinCode);
    void initTheme();
    void timerNotify(const QString &skinCode, int attempt);
    void getUserThemeNotifyCef(ThemeDownloadTask::State state, const QJsonObject &userTheme);

    // COMMAND_MESSAGE: applies the chat bans of a chat-room command message
    // that concern this student to the whole-body live window.
    void analyzingH5Command(const QString &command);

    // The "rpbd" text of the last three-split enter-live reply, for the game page.
    QString getEnterLiveRpbd() const;
    void setEnterLiveRpbd(const QString &rpbd);

private:
    ManagerInvoke();
    ~ManagerInvoke() override;
    Q_DISABLE_COPY(ManagerInvoke)

    std::unique_ptr<GameRoomData> m_gameRoom;
};
