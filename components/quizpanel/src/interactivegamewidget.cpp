/*
 * Runs an interactive game in an embedded browser that fills this widget. showGame gathers the
 * game's identity, builds the address, and starts a timer that loads it after a delay; hideGame
 * undoes this. Both also set the shared isInteractiveGaming property, which makes the link-mic
 * panel ignore user info replies while a game runs.
 */
#include "interactivegamewidget.h"

#include "appproperties.h"
#include "cefview.h"
#include "configuremanager.h"
#include "encodedquery.h"
#include "jsonhandler.h"
#include "quizpanellogging.h"

#include <QGridLayout>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Shared by all instances and read when a load is scheduled, so a change does not affect a timer
// already running.
int g_loadDelayMs = InteractiveGameWidget::kLoadDelayMs;

struct GameIdentity
{
    QString theme;
    QString url;
    QString publishGameId;
};

} // namespace

InteractiveGameWidget::InteractiveGameWidget(QWidget *parent, const QRect &geometry) : QWidget(parent)
{
    setAttribute(Qt::WA_NativeWindow);
    // This widget gets a native window of its own without forcing its ancestors to become native
    // as well.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_cefView = new CefView(QString(), this);
    m_layout->addWidget(m_cefView, 0, 0);
    setGeometry(geometry);
    // Hidden until a game starts, also when the courseware area shows.
    hide();

    ConfigureManager &config = ConfigureManager::Instance();
    m_gameDomain = config.getClassroomGameDomain();
    m_environment = config.getEnv();
    m_apiBaseUrl = config.getDoMainUrl();

    // A child of the frame: a pending load goes with it.
    m_loadTimer = new QTimer(this);
    m_loadTimer->setObjectName(QStringLiteral("gameLoadTimer"));
    m_loadTimer->setSingleShot(true);
    // The address is read when the timer fires, not when it starts, so the latest one requested is
    // loaded.
    connect(m_loadTimer, &QTimer::timeout, this, [this] { m_cefView->navigateToUrl(m_pendingUrl); });
}

InteractiveGameWidget::~InteractiveGameWidget() = default;

// Adds the parameters after any query the domain address already has. The extra query goes in
// between publishGameId and env.
QUrl InteractiveGameWidget::gameAddress(const QString &gameDomain, const QString &publishGameId,
                                        const QString &extraQuery, const QString &environment,
                                        const QString &apiBaseUrl, const QString &gameTheme, const QString &gameUrl)
{
    QUrl address(gameDomain);
    QUrlQuery query(address);
    EncodedQuery::add(query, QStringLiteral("publishGameId"), publishGameId);
    EncodedQuery::addItemsOf(query, extraQuery);
    EncodedQuery::add(query, QStringLiteral("env"), environment);
    EncodedQuery::add(query, QStringLiteral("apiBaseUrl"), apiBaseUrl);
    EncodedQuery::add(query, QStringLiteral("gameTheme"), gameTheme);
    EncodedQuery::add(query, QStringLiteral("gameUrl"), gameUrl);
    address.setQuery(query);
    return address;
}

// Takes the identity from the shared properties or from the JSON text. Text that cannot be parsed
// is logged and leaves the widget and the gaming flag unchanged.
void InteractiveGameWidget::showGame(const QString &gameJson, const QString &extraQuery, bool fromProperties)
{
    GameIdentity game;
    if (fromProperties) {
        game = {AppProperties::gameTheme.get(), AppProperties::gameUrl.get(), AppProperties::publishGameId.get()};
    } else {
        QJsonObject object;
        QString error;
        if (!JsonHandler::Instance()->stringToObject(gameJson, object, error)) {
            qCCritical(lcQuizpanel) << "无效的互动游戏id";
            return;
        }
        // A key that is missing or not a string gives an empty string, so the game still starts
        // with that parameter empty.
        const auto text = [&object](const char *key) { return object.value(QLatin1String(key)).toString(); };
        game = {text("gameTheme"), text("gameUrl"), text("publishGameId")};
    }
    // Set once the game is known: a refused start must not silence the link-mic panel.
    AppProperties::isInteractiveGaming.set(true);

    const QUrl address = gameAddress(m_gameDomain, game.publishGameId, extraQuery, m_environment, m_apiBaseUrl,
                                     game.theme, game.url);
    const QString url = address.toString(QUrl::FullyEncoded);
    qCDebug(lcQuizpanel) << "gameUrl:" << url;
    loadWebUrl(url);
    show();
}

void InteractiveGameWidget::hideGame()
{
    AppProperties::isInteractiveGaming.set(false);
    // Stopped so that a load still waiting cannot bring the game back after the blank page.
    m_loadTimer->stop();
    m_cefView->navigateToUrl(QStringLiteral("about:blank"));
    hide();
}

void InteractiveGameWidget::loadWebUrl(const QString &url)
{
    m_pendingUrl = url;
    // Starting a running timer restarts it, so two requests in quick succession lead to one load,
    // of the second address.
    m_loadTimer->start(g_loadDelayMs);
}

void InteractiveGameWidget::notifyJs(const QString &message)
{
    m_cefView->InvokeJs(message);
}

QCefView *InteractiveGameWidget::getCefViewPtr() const
{
    return m_cefView;
}

// Zero or a negative value restores the default delay.
void InteractiveGameWidget::setLoadDelayMs(int delayMs)
{
    g_loadDelayMs = delayMs > 0 ? delayMs : kLoadDelayMs;
}

int InteractiveGameWidget::loadDelayMs()
{
    return g_loadDelayMs;
}
