#pragma once

// The secret scan over the suite's kept logs (tests/support/keptlogs.h): every kept
// log file of every test, line by line, against every value any test seeded or
// observed (tests/support/seededsecrets.h). An observed value counts when the
// product's secret matcher calls its kind a secret key; a seeded one always does.
// Values are also looked for percent-encoded.
//
// <root>/<test>/started             the test ran in this suite run
// <root>/<test>/seeded-<pid>.tsv    "seeded|observed \t kind \t value" per line
// <root>/<test>/<folder>/...        the kept log files (anything below a sub-folder)

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class KeptLogScan
{
public:
    struct Finding
    {
        QString file; // below the root
        int line = 0; // from 1
        QString kind;
        QString seededBy; // the test that recorded the value
    };

    explicit KeptLogScan(const QString &root);

    void run();

    const QList<Finding> &findings() const { return m_findings; }
    int fileCount() const { return m_files; }
    qint64 lineCount() const { return m_lines; }
    int valueCount() const { return m_values.size(); }
    // The kinds of the values searched for.
    QSet<QString> kinds() const;
    // Tests that marked their start, and those with at least one kept file.
    const QSet<QString> &testsStarted() const { return m_started; }
    const QSet<QString> &testsWithLogs() const { return m_withLogs; }
    // "file:line: kind (seeded by test)" per finding.
    QStringList report() const;

private:
    struct Value
    {
        QByteArray bytes;
        QString kind;
        QString test;
    };

    void readSeeds(const QString &test, const QString &tsvPath);
    void addValue(const QByteArray &bytes, const QString &kind, const QString &test);
    void scanFile(const QString &path);

    QString m_root;
    QList<Value> m_values;
    QHash<QByteArray, int> m_known; // value -> index in m_values
    QList<Finding> m_findings;
    QSet<QString> m_started;
    QSet<QString> m_withLogs;
    int m_files = 0;
    qint64 m_lines = 0;
};
