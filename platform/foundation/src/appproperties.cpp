/*
 * Reads and writes named properties on the application object; without one, a read gives an
 * invalid QVariant and a write is dropped.
 */
#include "appproperties.h"

#include <QCoreApplication>

QVariant readAppProperty(const char *name)
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app ? app->property(name) : QVariant();
}

void writeAppProperty(const char *name, const QVariant &value)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(name, value);
}
