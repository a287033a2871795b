#include "managerinvoke.h"

#include "commands/commandfamilies.h"
#include "getusertheme.h"
#include "jsonhandler.h"
#include "managerwindow.h"
#include "mycefdownloadhandler.h"
#include "querylogtext.h"
#include "toast.h"

#include <QDebug>

namespace {
const QString kReturn = QStringLiteral("return");
const QString kMessage = QStringLiteral("message");
} // namespace

struct ManagerInvoke::ParsedQuery
{
    QString funcName;
    QJsonArray params;
};

ManagerInvoke &ManagerInvoke::Instance()
{
    static ManagerInvoke instance;
    return instance;
}

ManagerInvoke::ManagerInvoke() : QObject(nullptr)
{
    m_themeFetcher = new GetUserTheme(
        [this](ThemeDownloadTask::State state, const QJsonObject &userTheme) {
            getUserThemeNotifyCef(state, userTheme);
        });

    ManagerWindow &registry = ManagerWindow::Instance();
    registry.setParseRequest([this](const QString &request, QJsonObject &reply) {
        return parseRequest(request, reply);
    });
    registry.setParseRequestInvokeC([this](const QString &request, QJsonObject &reply) {
        return parseRequestInvokeC(request, reply);
    });
    registry.setInitTheme([this]() { initTheme(); });

    CommandFamilies::registerAll(*this);
}

ManagerInvoke::~ManagerInvoke()
{
    delete m_themeFetcher;
}

bool ManagerInvoke::parsePrologue(const QString &request, QJsonObject &reply, ParsedQuery &query)
{
    QJsonObject object;
    QString parseError;
    if (!JsonHandler::Instance()->stringToObject(request, object, parseError)) {
        reply.insert(kReturn, false);
        reply.insert(kMessage, QStringLiteral("request not jsonobject"));
        return false;
    }
    query.funcName = object.value(QStringLiteral("funcName")).toString();
    query.params = object.value(QStringLiteral("param")).toArray();
    reply.insert(kMessage, QString());
    return true;
}

bool ManagerInvoke::parseRequest(const QString &request, QJsonObject &reply)
{
    ParsedQuery query;
    if (!parsePrologue(request, reply, query))
        return true;

    const auto command = m_firstStage.constFind(query.funcName);
    if (command == m_firstStage.constEnd())
        return false;

    QString errorText;
    CommandCall call{request, query.funcName, query.params, reply, errorText};
    return (*command)(call);
}

bool ManagerInvoke::parseRequestInvokeC(const QString &request, QJsonObject &reply)
{
    qDebug().noquote() << "ManagerInvoke::parseRequestInvokeC:" << QueryLogText::redacted(request);

    ParsedQuery query;
    if (!parsePrologue(request, reply, query))
        return true;

    const auto command = m_secondStage.constFind(query.funcName);
    if (command == m_secondStage.constEnd()) {
        reply.insert(kReturn, false);
        reply.insert(kMessage, QStringLiteral("未找到对应的funcName"));
        Toast::showToast(20, QStringLiteral("请升级至最新版本体验"), nullptr);
        return false;
    }

    QString errorText;
    CommandCall call{request, query.funcName, query.params, reply, errorText};
    return (*command)(call);
}

void ManagerInvoke::registerCommand(Stage stage, const QString &funcName, const Command &command)
{
    (stage == Stage::First ? m_firstStage : m_secondStage).insert(funcName, command);
}

bool ManagerInvoke::unregisterCommand(Stage stage, const QString &funcName)
{
    return (stage == Stage::First ? m_firstStage : m_secondStage).remove(funcName) > 0;
}

bool ManagerInvoke::hasCommand(Stage stage, const QString &funcName) const
{
    return (stage == Stage::First ? m_firstStage : m_secondStage).contains(funcName);
}

void ManagerInvoke::setDownloadHandler(MyCefDownloadHandler *handler)
{
    m_downloadHandler = handler;
}

MyCefDownloadHandler *ManagerInvoke::getDownloadHandler() const
{
    return m_downloadHandler.data();
}

QString ManagerInvoke::getEnterLiveRpbd() const
{
    return m_enterLiveRpbd;
}

void ManagerInvoke::setEnterLiveRpbd(const QString &rpbd)
{
    m_enterLiveRpbd = rpbd;
}
