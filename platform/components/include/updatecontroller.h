#pragma once

#include "components_export.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The one start of the updater, for the client's version check at start and
// for the settings dialog's "立即升级": the copy in "temp" that
// UpdateUtil::prepareUpdate makes, started once, with the user's ordinary
// rights, each argument handed over as one argument whatever it holds.
class COMPONENTS_EXPORT UpdateController : public QObject
{
    Q_OBJECT
public:
    enum StartResult {
        Started = 0,
        Refused = 1,    // the arguments failed the check: nothing started
        NotStarted = 2, // the copy could not be started
    };
    Q_ENUM(StartResult)

    static constexpr const char *kProductId = "3";
    static constexpr const char *kServerName = "vureZiruroDedozoz";
    static QString productName() { return QStringLiteral("Tamso学生端"); }

    static UpdateController *getInstance();

    // The updater's eight arguments: product id, package address, mode,
    // installed version, offered version, server name, product name, notes.
    static QStringList updaterArguments(const QString &packageUrl, const QString &mode,
                                        const QString &installedVersion, const QString &offeredVersion,
                                        const QString &notes);

    // What a start needs of them: exactly eight; this product's id, server
    // and product names; the package on https at one of the configured
    // service's hosts (its own host, or a host of the domain it lies in,
    // unless that domain is a registry's name such as co.uk);
    // mode "update" or "reminder"; both versions dotted numbers. The notes
    // may hold anything. False with the reason (never the address itself,
    // which may carry a signed query) when one fails.
    static bool checkArguments(const QStringList &arguments, QString *reason = nullptr);

    // Checks the arguments and starts the copy with them. Started (0), or
    // Refused / NotStarted with a warning logged.
    int startUpdate(const QStringList &arguments);

signals:
    void updaterStarted(const QStringList &arguments);

private:
    explicit UpdateController(QObject *parent = nullptr);
};
