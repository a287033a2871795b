#pragma once

#include "querytrust.h"
#include "webquery.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <functional>

class MyCefDownloadHandler;

// The command bridge's table: every command by stage and name, with the
// trust it was registered with (which pages may call it) beside its handler.
// The query policy reads the trust; the two stages look the handlers up.
// Each command family registers its commands here on first use (one source
// file per family under src/commands). GUI thread only.
class QueryCommands
{
public:
    enum class Stage { First, Second };

    // What a command gets: the query as read once at the browser boundary,
    // its name, parameters and whole text (for commands that relay it), the
    // reply to fill ("message" is "" already) and the query's error text,
    // which stores with an error out-parameter may write.
    struct CommandCall
    {
        const WebQuery &query;
        const QString &request;
        const QString &funcName;
        const QJsonArray &params;
        QJsonObject &reply;
        QString &errorText;
    };
    // Returns what the stage returns: true when the query counts as handled.
    using Command = std::function<bool(CommandCall &call)>;

    static QueryCommands &instance();

    // Replaces a command of the same name in that stage.
    void registerCommand(Stage stage, const QString &funcName, const QueryTrust &trust, const Command &command);
    bool unregisterCommand(Stage stage, const QString &funcName);
    bool hasCommand(Stage stage, const QString &funcName) const;
    // Null when the stage has no command of that name.
    const Command *command(Stage stage, const QString &funcName) const;

    // The trust of the stage that runs the name; any page for a name that
    // neither stage knows, which runs nothing but the unknown-name answer.
    QueryTrust trustOf(const QString &funcName) const;

    // The main web view's download handler, which APP.DownloadControl
    // drives; not owned, null until the main window hands it over.
    void setDownloadHandler(MyCefDownloadHandler *handler);
    MyCefDownloadHandler *downloadHandler() const;

private:
    QueryCommands();
    Q_DISABLE_COPY(QueryCommands)

    struct Entry
    {
        QueryTrust trust;
        Command command;
    };
    using Table = QHash<QString, Entry>;
    Table &table(Stage stage) { return stage == Stage::First ? m_firstStage : m_secondStage; }
    const Table &table(Stage stage) const { return stage == Stage::First ? m_firstStage : m_secondStage; }

    Table m_firstStage;
    Table m_secondStage;
    QPointer<MyCefDownloadHandler> m_downloadHandler;
};
