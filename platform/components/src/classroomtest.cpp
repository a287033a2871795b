/*
 * Shows a classroom test in a browser view that fills the widget. The test text may be a web
 * address, a JSON object naming one under url, or another JSON object, which is handed to the
 * configured test page. When none of these gives an http or https address, pageAddress returns
 * empty text and showTesting leaves the widget as it was.
 */
#include "classroomtest.h"

#include "componentslogging.h"
#include "configuremanager.h"
#include "httputil.h"
#include "jsonutil.h"
#include "qcefview.h"

#include <QResizeEvent>
#include <QUrl>

namespace {

bool isWebAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString withQuery(const QString &page, const QString &query)
{
    if (query.isEmpty())
        return page;
    // The query is joined on as given, without escaping: a page ending in ?a=1 with b=2 becomes
    // ?a=1&b=2.
    const QChar separator = page.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return page + separator + query;
}

} // namespace

ClassroomTest::ClassroomTest(QWidget *parent, const QRect &rect) : QWidget(parent)
{
    setObjectName(QStringLiteral("ClassroomTest"));
    setGeometry(rect);
    m_view = new QCefView(this);
    m_view->setObjectName(QStringLiteral("classroomTestView"));
    m_view->setGeometry(this->rect());
    hide();
}

ClassroomTest::~ClassroomTest() = default;

QString ClassroomTest::pageAddress(const QString &test, const QString &query)
{
    const QString trimmed = test.trimmed();
    if (isWebAddress(trimmed))
        return withQuery(trimmed, query);

    QJsonObject described;
    if (!JsonUtil::parseObject(trimmed.toUtf8(), described))
        return QString();
    const QString named = JsonUtil::toText(described.value(QLatin1String("url")));
    if (isWebAddress(named))
        return withQuery(named.trimmed(), query);
    const QString page = ConfigureManager::Instance().getClassroomTestPage();
    if (!isWebAddress(page))
        return QString();
    // The page gets the whole JSON description as its test parameter, after the caller's query.
    return HttpUtil::appendQuery(withQuery(page, query), {{QStringLiteral("test"), trimmed}});
}

void ClassroomTest::showTesting(const QString &test, const QString &query)
{
    const QString address = pageAddress(test, query);
    if (address.isEmpty()) {
        qCWarning(lcComponents) << "ClassroomTest: no page for this test";
        return;
    }
    m_view->navigateToUrl(address);
    show();
    raise();
}

void ClassroomTest::hideTesting()
{
    hide();
    // Hiding alone would leave the test page loaded and running behind the scenes.
    m_view->navigateToUrl(QStringLiteral("about:blank"));
}

void ClassroomTest::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}
