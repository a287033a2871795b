#pragma once

#include "core_export.h"

#include "themedownloadtask.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class GetUserTheme;
class MyCefDownloadHandler;
class QCefView;

// The command bridge between the web pages and native code. Every web view
// hands its page's queries to the two stages, in order, on one reply object:
// parseRequest (storage, file, window and download commands) and, when that
// does not know the name, parseRequestInvokeC (everything else, and the
// answer for names neither stage knows).
//
// Commands are registered into the stage tables by name (one source file per
// command family registers its own). GUI thread only.
class CORE_EXPORT ManagerInvoke : public QObject
{
public:
    enum class Stage { First, Second };

    // What a command gets: the whole request text, its name and parameters,
    // the reply to fill ("message" is "" already) and the query's error text,
    // which stores with an error out-parameter may write.
    struct CommandCall
    {
        const QString &request;
        const QString &funcName;
        const QJsonArray &params;
        QJsonObject &reply;
        QString &errorText;
    };
    // Returns what the stage returns: true when the query counts as handled.
    using Command = std::function<bool(CommandCall &call)>;

    static ManagerInvoke &Instance();

    bool parseRequest(const QString &request, QJsonObject &reply);
    bool parseRequestInvokeC(const QString &request, QJsonObject &reply);

    // Replaces a command of the same name in that stage.
    void registerCommand(Stage stage, const QString &funcName, const Command &command);
    bool unregisterCommand(Stage stage, const QString &funcName);
    bool hasCommand(Stage stage, const QString &funcName) const;

    // n or more parameters pass; fewer write "return" false and
    // "message" "Too few parameters".
    static bool checkParamCount(const QJsonArray &params, const int &count, QJsonObject &reply);
    // Each refuses null; see the conversion table of the web query form.
    static bool getParamByTypeInt(const QJsonValue &value, int &result);
    static bool getParamByTypeString(const QJsonValue &value, QString &result);
    static bool getParamByTypeStringList(const QJsonValue &value, QStringList &result);

    // The main web view's download handler; not owned.
    void setDownloadHandler(MyCefDownloadHandler *handler);
    MyCefDownloadHandler *getDownloadHandler() const;

    // Asks the question over the main window; on OK closes the open
    // second-screen, live and playback windows. Always true.
    bool forceQuitPlayer(const QString &question, const QString &confirmText, const QString &cancelText);

    // Player theme notice.
    void NotifyCef(QCefView *view, const QString &skinCode);
    void initTheme();
    void timerNotify(const QString &skinCode, int attempt);
    void getUserThemeNotifyCef(ThemeDownloadTask::State state, const QJsonObject &userTheme);
    void setThemeTargetName(const QString &name);
    QString getThemeTargetName() const;
    QCefView *getThemeView() const;

    QString getEnterLiveRpbd() const;
    void setEnterLiveRpbd(const QString &rpbd);

    // COMMAND_MESSAGE: applies the chat bans of a chat-room command message
    // that concern this student to the whole-body live window.
    void analyzingH5Command(const QString &command);

    // The notice retries every kThemeNoticeIntervalMs and gives up when the
    // attempt count reaches kThemeNoticeAttempts; tests may shorten the wait.
    static constexpr int kThemeNoticeIntervalMs = 500;
    static constexpr int kThemeNoticeAttempts = 25;
    static void setThemeNoticeIntervalForTest(int ms);
    // How often the theme fetch was started and answered (for tests).
    int themeFetchCount() const { return m_themeFetchCount; }
    int themeAnswerCount() const { return m_themeAnswerCount; }

private:
    ManagerInvoke();
    ~ManagerInvoke() override;
    Q_DISABLE_COPY(ManagerInvoke)

    using CommandTable = QHash<QString, Command>;
    struct ParsedQuery;
    static bool parsePrologue(const QString &request, QJsonObject &reply, ParsedQuery &query);
    void startThemeFetch();

    QPointer<MyCefDownloadHandler> m_downloadHandler;
    GetUserTheme *m_themeFetcher = nullptr;
    QPointer<QCefView> m_themeView;
    QString m_themeTargetName;
    QString m_enterLiveRpbd;
    CommandTable m_firstStage;
    CommandTable m_secondStage;
    int m_themeFetchCount = 0;
    int m_themeAnswerCount = 0;
};
