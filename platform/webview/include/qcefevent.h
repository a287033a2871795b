#pragma once

#include "webview_export.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

// A named event that native code broadcasts to a page. The page's listeners
// registered with window.QCefClient.addEventListener(name, listener) receive
// one object holding every property set here.
class WEBVIEW_EXPORT QCefEvent
{
public:
    QCefEvent();
    explicit QCefEvent(const QString &name);

    void setEventName(const QString &name);
    QString eventName() const;

    void setIntProperty(const QString &key, int value);
    void setDoubleProperty(const QString &key, double value);
    void setBoolProperty(const QString &key, bool value);
    void setStringProperty(const QString &key, const QString &value);

    bool hasProperty(const QString &key) const;
    int intProperty(const QString &key, int defaultValue = 0) const;
    double doubleProperty(const QString &key, double defaultValue = 0.0) const;
    bool boolProperty(const QString &key, bool defaultValue = false) const;
    QString stringProperty(const QString &key, const QString &defaultValue = QString()) const;

    // Every property by key, as the page receives them.
    QVariantMap properties() const;

private:
    QString m_name;
    QVariantMap m_properties;
};

Q_DECLARE_METATYPE(QCefEvent)
