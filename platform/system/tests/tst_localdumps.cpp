#include "localdumps.h"
#include "systemregistry.h"
#include "tempappenvironment.h"

#include <QtTest>

class TestLocalDumps : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
    }
    void cleanup() { m_env.reset(); }

    void valuesAreWrittenInBothViews()
    {
        QVERIFY(LocalDumps::write(QStringLiteral("Tamsodesk.exe"), m_env->appDir()));
        QCOMPARE(LocalDumps::dumpCount(QStringLiteral("Tamsodesk.exe")), 10);
        QCOMPARE(LocalDumps::dumpType(QStringLiteral("Tamsodesk.exe")), 2);
        QCOMPARE(LocalDumps::dumpFolder(QStringLiteral("Tamsodesk.exe")), QDir::toNativeSeparators(m_env->appDir()));
        const QString key = LocalDumps::keyPath(QStringLiteral("Tamsodesk.exe"));
        QCOMPARE(key, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting\\LocalDumps\\Tamsodesk.exe"));
        QCOMPARE(SystemRegistry::value(SystemRegistry::Hive::LocalMachine, SystemRegistry::View::Registry64, key,
                                       QStringLiteral("DumpCount")).toInt(), 10);
        QVERIFY(SystemRegistry::settingsFile(SystemRegistry::Hive::LocalMachine).startsWith(m_env->appDir()));
    }

    void otherExecutablesAreSeparate()
    {
        QVERIFY(LocalDumps::write(QStringLiteral("Tamsodesk.exe"), m_env->appDir()));
        QCOMPARE(LocalDumps::dumpCount(QStringLiteral("Other.exe")), 0);
        QVERIFY(LocalDumps::dumpFolder(QStringLiteral("Other.exe")).isEmpty());
    }

private:
    QScopedPointer<TempAppEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TestLocalDumps)
#include "tst_localdumps.moc"
