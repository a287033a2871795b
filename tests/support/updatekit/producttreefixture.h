#pragma once

// An installed product for the updater's tests, in a temporary folder:
//   <root>/Launcher (+ its library), <root>/config.ini
//   <root>/<version>/Tamsodesk, config/configure.json, temp/ (the updater's folder)
// The launcher and the product program are whatever the test hands in (the
// real launcher, or a probe that records how it was started).

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ProductTreeFixture
{
public:
    struct Programs
    {
        QStringList launcherFiles; // copied next to config.ini; the first becomes "Launcher"
        QString product;           // becomes <version>/Tamsodesk
    };

    ProductTreeFixture() = default;

    bool create(const QString &version, const Programs &programs, const QString &publicKey,
                const QString &caFile = QString());
    // Another version folder with a product program, as an earlier update left it.
    bool addVersion(const QString &version);

    QString root() const { return m_dir.path() + QStringLiteral("/product"); }
    QString version() const { return m_version; }
    QString versionDir(const QString &version) const { return root() + QLatin1Char('/') + version; }
    QString updaterDir() const { return versionDir(m_version) + QStringLiteral("/temp"); }
    QString configuration() const { return versionDir(m_version) + QStringLiteral("/config/configure.json"); }
    QString scratch(const QString &name) const { return m_dir.filePath(name); }

    // The version config.ini names.
    QString launcherVersion() const;
    // Every file, folder and link below the product folder, except the
    // updater's own folder: kind, bytes and link targets.
    QMap<QString, QByteArray> snapshot() const;

private:
    QTemporaryDir m_dir;
    QString m_version;
    QString m_product;
};
