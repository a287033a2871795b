/*
 * Routes the given URL schemes to open() while the object lives; open() stores each address before
 * signalling it, so slots find it in opened.
 */
#include "desktopcatcher.h"

#include <QDesktopServices>

DesktopCatcher::DesktopCatcher(const QStringList &schemes, QObject *parent)
    : QObject(parent)
    , m_schemes(schemes)
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

DesktopCatcher::~DesktopCatcher()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void DesktopCatcher::open(const QUrl &url)
{
    opened << url;
    emit urlOpened(url);
}
