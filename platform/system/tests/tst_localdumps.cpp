/*
 * Checks the crash dump settings that LocalDumps stores per executable name in the machine hive,
 * where they have to agree in two registry views. A test writes through LocalDumps, then reads
 * back through it or directly through SystemRegistry, which can address a single view. The
 * registry is kept in settings files, and a TempAppEnvironment made before each test and dropped
 * after it holds them, so values from one test don't reach the next. That environment has to exist
 * before the first write.
 */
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
    // Dropping the environment here means the old one is gone before init builds the next; reset
    // in init alone would construct the new one while the old still existed.
    void cleanup() { m_env.reset(); }

    void valuesAreWrittenInBothViews()
    {
        QVERIFY(LocalDumps::write(QStringLiteral("Tamsodesk.exe"), m_env->appDir()));
        QCOMPARE(LocalDumps::dumpCount(QStringLiteral("Tamsodesk.exe")), 10);
        // Minimal dumps: stacks and registers, never the memory of the process.
        QCOMPARE(LocalDumps::dumpType(QStringLiteral("Tamsodesk.exe")), 1);
        QCOMPARE(LocalDumps::dumpFolder(QStringLiteral("Tamsodesk.exe")), QDir::toNativeSeparators(m_env->appDir()));
        const QString key = LocalDumps::keyPath(QStringLiteral("Tamsodesk.exe"));
        QCOMPARE(key, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting\\LocalDumps\\Tamsodesk.exe"));
        // Read past LocalDumps with the view named, since dumpCount alone doesn't tell which view
        // its answer came from.
        QCOMPARE(SystemRegistry::value(SystemRegistry::Hive::LocalMachine, SystemRegistry::View::Registry64, key,
                                       QStringLiteral("DumpCount")).toInt(), 10);
    }

    void everyHiveStaysInTheUsersSettingsFolder()
    {
        // TempAppEnvironment points the user scope at settings/user and the
        // system scope at settings/system.
        const QString userFolder = m_env->filePath(QStringLiteral("settings/user/"));
        // One write goes to the machine hive and one to the user hive, so both have had a chance
        // to put a file in the wrong folder before the paths are checked.
        QVERIFY(LocalDumps::write(QStringLiteral("Tamsodesk.exe"), m_env->appDir()));
        QVERIFY(SystemRegistry::setValue(SystemRegistry::Hive::CurrentUser, SystemRegistry::View::Native,
                                         QStringLiteral("SOFTWARE\\Tamso"), QStringLiteral("x"), 1));
        for (SystemRegistry::Hive hive : {SystemRegistry::Hive::LocalMachine, SystemRegistry::Hive::CurrentUser})
            QVERIFY2(SystemRegistry::settingsFile(hive).startsWith(userFolder),
                     qPrintable(SystemRegistry::settingsFile(hive)));
        // With a shared file, a key written for the user could be read back as a machine setting.
        QVERIFY(SystemRegistry::settingsFile(SystemRegistry::Hive::LocalMachine)
                != SystemRegistry::settingsFile(SystemRegistry::Hive::CurrentUser));
        // QDir::isEmpty also answers true for a folder that doesn't exist, so this holds whether
        // or not the system scope's folder was created.
        QVERIFY(QDir(m_env->filePath(QStringLiteral("settings/system"))).isEmpty());
    }

    void otherExecutablesAreSeparate()
    {
        QVERIFY(LocalDumps::write(QStringLiteral("Tamsodesk.exe"), m_env->appDir()));
        // An executable without values reads as count 0 and an empty folder, not as the 10 just
        // written for the other name.
        QCOMPARE(LocalDumps::dumpCount(QStringLiteral("Other.exe")), 0);
        QVERIFY(LocalDumps::dumpFolder(QStringLiteral("Other.exe")).isEmpty());
    }

    // A value missing from either view, or holding something else, means not in place.
    void inPlaceOnlyWhenBothViewsHoldEveryValue()
    {
        const QString exe = QStringLiteral("Tamsodesk.exe");
        QVERIFY(!LocalDumps::inPlace(exe, m_env->appDir()));
        QVERIFY(LocalDumps::write(exe, m_env->appDir()));
        QVERIFY(LocalDumps::inPlace(exe, m_env->appDir()));
        // The stored values are intact here; it is the folder asked about that differs, so inPlace
        // compares contents and not just presence.
        QVERIFY(!LocalDumps::inPlace(exe, m_env->filePath(QStringLiteral("elsewhere"))));
        // Changes DumpType from 1 to 2 in the 64-bit view alone. The other view still holds what
        // write stored, so a check that looked there only would wrongly answer true.
        QVERIFY(SystemRegistry::setValue(SystemRegistry::Hive::LocalMachine, SystemRegistry::View::Registry64,
                                         LocalDumps::keyPath(exe), QStringLiteral("DumpType"), 2));
        QVERIFY(!LocalDumps::inPlace(exe, m_env->appDir()));
    }

private:
    QScopedPointer<TempAppEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TestLocalDumps)
#include "tst_localdumps.moc"
