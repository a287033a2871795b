#include "keptlogscan.h"

#include "secretmatcher.h"
#include "seededsecrets.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <bitset>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kPrefix = SeededSecrets::kMinLength;

quint64 prefixKey(const char *bytes)
{
    quint64 key = 0;
    std::memcpy(&key, bytes, kPrefix);
    return key;
}

quint16 pairKey(const char *bytes)
{
    return quint16(quint8(bytes[0]) | (quint8(bytes[1]) << 8));
}

} // namespace

KeptLogScan::KeptLogScan(const QString &root)
    : m_root(QDir(root).absolutePath())
{
}

void KeptLogScan::addValue(const QByteArray &bytes, const QString &kind, const QString &test)
{
    if (bytes.size() < kPrefix)
        return;
    const auto known = m_known.constFind(bytes);
    if (known == m_known.constEnd()) {
        m_known.insert(bytes, m_values.size());
        m_values.append({bytes, kind, test});
    } else if (m_values.at(*known).kind == QLatin1String(SeededSecrets::kRegisteredKind)) {
        // The key it travelled under says more than that the product registered it.
        m_values[*known].kind = kind;
        m_values[*known].test = test;
    }
}

QSet<QString> KeptLogScan::kinds() const
{
    QSet<QString> kinds;
    for (const Value &value : m_values)
        kinds.insert(value.kind);
    return kinds;
}

void KeptLogScan::readSeeds(const QString &test, const QString &tsvPath)
{
    QFile file(tsvPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3)
            continue;
        const QString kind = QString::fromUtf8(fields.at(1));
        if (fields.at(0) == "observed" && !SecretMatcher::isSecretKey(kind))
            continue;
        if (fields.at(0) != "observed" && fields.at(0) != "seeded")
            continue;
        addValue(fields.at(2), kind, test);
        addValue(QUrl::toPercentEncoding(QString::fromUtf8(fields.at(2))), kind, test);
    }
}

void KeptLogScan::run()
{
    m_values.clear();
    m_known.clear();
    m_findings.clear();
    m_started.clear();
    m_withLogs.clear();
    m_files = 0;
    m_lines = 0;

    const QDir root(m_root);
    const QStringList tests = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &test : tests) {
        const QDir folder(root.filePath(test));
        if (folder.exists(QStringLiteral("started")))
            m_started.insert(test);
        for (const QString &tsv : folder.entryList({QStringLiteral("seeded-*.tsv")}, QDir::Files, QDir::Name))
            readSeeds(test, folder.filePath(tsv));
    }

    // Every value is looked for where its first bytes occur: a table of the two
    // first bytes passes over most positions, a map of the first kPrefix the rest.
    auto pairs = std::make_unique<std::bitset<65536>>();
    std::unordered_map<quint64, std::vector<int>> byPrefix;
    for (int i = 0; i < m_values.size(); ++i) {
        pairs->set(pairKey(m_values.at(i).bytes.constData()));
        byPrefix[prefixKey(m_values.at(i).bytes.constData())].push_back(i);
    }

    for (const QString &test : tests) {
        const QDir folder(root.filePath(test));
        for (const QString &kept : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            QDirIterator it(folder.filePath(kept), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                ++m_files;
                m_withLogs.insert(test);
                const QByteArray text = file.readAll();
                const QString relative = root.relativeFilePath(path);
                int lineNumber = 0;
                int start = 0;
                while (start < text.size()) {
                    int end = text.indexOf('\n', start);
                    if (end < 0)
                        end = text.size();
                    ++lineNumber;
                    const char *line = text.constData() + start;
                    const int size = end - start;
                    QSet<int> found;
                    for (int at = 0; at + kPrefix <= size; ++at) {
                        if (!pairs->test(pairKey(line + at)))
                            continue;
                        const auto candidates = byPrefix.find(prefixKey(line + at));
                        if (candidates == byPrefix.end())
                            continue;
                        for (int index : candidates->second) {
                            const QByteArray &value = m_values.at(index).bytes;
                            if (at + value.size() <= size && std::memcmp(line + at, value.constData(), size_t(value.size())) == 0
                                && !found.contains(index)) {
                                found.insert(index);
                                m_findings.append({relative, lineNumber, m_values.at(index).kind, m_values.at(index).test});
                            }
                        }
                    }
                    start = end + 1;
                }
                m_lines += lineNumber;
            }
        }
    }
}

QStringList KeptLogScan::report() const
{
    QStringList lines;
    for (const Finding &finding : m_findings) {
        lines << QStringLiteral("%1:%2: %3 (seeded by %4)")
                     .arg(finding.file)
                     .arg(finding.line)
                     .arg(finding.kind, finding.seededBy);
    }
    return lines;
}
