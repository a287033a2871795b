// The once-per-name lock: held once per name, given back with its file, and
// never taken through a file someone else put under its name.

#include "instancelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestInstanceLock : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The old value must be read before it is overwritten. Pointing TMPDIR at a fresh folder
        // keeps the lock files of a test apart from those of other runs and of programs on the
        // machine.
        m_previousTmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_dir->path()));
    }
    void cleanup()
    {
        // A variable that was unset and one that was empty look the same here, and both end up
        // unset.
        if (m_previousTmpDir.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previousTmpDir);
        m_dir.reset();
    }

    void heldOncePerName()
    {
        InstanceLock first(QStringLiteral("update_0"));
        QCOMPARE(first.tryLock(), InstanceLock::Result::Acquired);
        // Asking again through the object that already holds the lock succeeds, while a second
        // object of the same name is refused even within this process.
        QCOMPARE(first.tryLock(), InstanceLock::Result::Acquired);
        QVERIFY(first.isLocked());
        InstanceLock second(QStringLiteral("update_0"));
        QCOMPARE(second.tryLock(), InstanceLock::Result::HeldElsewhere);
        QVERIFY(!second.isLocked());
        InstanceLock other(QStringLiteral("update_1"));
        QCOMPARE(other.tryLock(), InstanceLock::Result::Acquired);

        // Giving the lock back removes its file, so the second object, refused a moment ago, gets
        // the name on its next try.
        first.unlock();
        QVERIFY(!QFile::exists(first.fileName()));
        QCOMPARE(second.tryLock(), InstanceLock::Result::Acquired);
    }

    void nameStaysInTheTemporaryFolder()
    {
        InstanceLock lock(QStringLiteral("../a/b\\c 学"));
        // The dots and letters stay, while both slashes, the backslash, the space and the Chinese
        // character each become an underscore, so no separator is left to lead out of the folder.
        QCOMPARE(lock.fileName(), m_dir->path() + QStringLiteral("/.._a_b_c__.lock"));
        QCOMPARE(lock.tryLock(), InstanceLock::Result::Acquired);
        // The file name starts with a dot, so without QDir::Hidden the listing would leave it out.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".._a_b_c__.lock")});
    }

    void linkUnderTheNameIsRefused()
    {
        const QString target = m_dir->filePath(QStringLiteral("elsewhere"));
        InstanceLock lock(QStringLiteral("TamsoVantorStudents_8.0.1_0"));
        // The link dangles on purpose: opening it for creation would make the target appear, which
        // the last check rules out.
        QVERIFY(QFile::link(target, lock.fileName()));
        QCOMPARE(lock.tryLock(), InstanceLock::Result::Failed);
        QVERIFY(!lock.errorString().isEmpty());
        QVERIFY(!QFile::exists(target));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_previousTmpDir;
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
