#pragma once
// Helpers of the engine-operation tests: a TRTC engine with its own log folder
// (Info entries let through), and the simulated room client's journal written as
// one compact line per call, so a table row can state every call it expects:
// "main.startLocalPreview(view=1234)", "sub.enterRoom(role=20,...)" (arguments in
// name order; sub-room clouds are all "sub", wherever they are named).

#include "asyncinvoke.h"
#include "logmanager.h"
#include "mbtestsupport.h"
#include "trtcsimulator.h"
#include "txsdkwrapper.h"

#include <QCoreApplication>
#include <QHash>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

inline QString argText(const QVariant &value)
{
    if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        QStringList parts;
        for (auto it = map.begin(); it != map.end(); ++it)
            parts << it.key() + QLatin1Char('=') + argText(it.value());
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    if (value.type() == QVariant::Double || value.userType() == QMetaType::Float)
        return QString::number(value.toDouble());
    return value.toString();
}

inline QString callText(const trtc::sim::RecordedCall &call)
{
    static const QRegularExpression subTag(QStringLiteral("\\bsub\\d+\\b"));
    QStringList parts;
    for (auto it = call.args.begin(); it != call.args.end(); ++it)
        parts << it.key() + QLatin1Char('=') + argText(it.value());
    QString line = call.cloud + QLatin1Char('.') + call.method + QLatin1Char('(') + parts.join(QLatin1Char(','))
        + QLatin1Char(')');
    return line.replace(subTag, QStringLiteral("sub"));
}

// The journal since the last clearCalls(), without the device manager look-ups.
inline QStringList journal()
{
    QStringList lines;
    for (const auto &call : trtc::sim::TrtcSimulator::instance()->calls()) {
        if (call.method != QLatin1String("getDeviceManager"))
            lines << callText(call);
    }
    return lines;
}

// A fresh TRTC engine per test, logging at Info into a folder of its own.
class EngineCase
{
public:
    void init()
    {
        QVERIFY(m_logDir.isValid());
        // Announcements of the previous test's engine are not this test's.
        QCoreApplication::sendPostedEvents();
        trtc::sim::TrtcSimulator::instance()->reset();
        engine = new mediabridge::TxSdkWrapper;
        const QByteArray request = "{\"logPath\":\"" + m_logDir.path().toUtf8() + "\",\"tmLogLevel\":2}";
        engine->Initialize(request.constData());
        trtc::sim::TrtcSimulator::instance()->clearCalls();
    }

    void cleanup()
    {
        delete engine;
        engine = nullptr;
        mediabridge::AsyncInvoke::destroyInstance();
        mediabridge::LogManager::instance().ResetForTesting();
        QDir(m_logDir.path()).removeRecursively();
        QDir().mkpath(m_logDir.path());
    }

    QList<LogRecord> log(const QString &function) const { return readLog(m_logDir.path(), function); }
    QList<LogRecord> log() const { return readLog(m_logDir.path()); }
    // The whole log as one text, to look for what must never be there.
    QString logText() const
    {
        QString all;
        for (const auto &r : log())
            all += r.text + QLatin1Char('\n');
        return all;
    }

    // The log files as written, after the writer wrote what was queued.
    QString rawLog() const
    {
        mediabridge::LogManager::instance().Flush();
        QString all;
        for (const QString &path : logFiles(m_logDir.path())) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

    mediabridge::TxSdkWrapper *engine = nullptr;

private:
    QTemporaryDir m_logDir;
};

// A null QByteArray stands for a null request pointer.
inline const char *requestOf(const QByteArray &request)
{
    return request.isNull() ? nullptr : request.constData();
}

using EngineOperation = int (mediabridge::TxSdkWrapper::*)(const char *);

// Table columns of a request-taking operation: its name, the request (null for a
// null pointer), the result and the calls it makes.
inline void addOperationColumns()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("calls");
}

// Runs the row's operation and checks its result, the calls it made and its one log
// entry, " ret: <result> params: <request>".
inline void verifyOperation(const EngineCase &engineCase, const QHash<QString, EngineOperation> &operations)
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, request);
    QFETCH(int, result);
    QFETCH(QStringList, calls);
    const EngineOperation op = operations.value(operation);
    QVERIFY(op);

    QCOMPARE((engineCase.engine->*op)(requestOf(request)), result);
    QCOMPARE(journal(), calls);
    // One entry per call, also when nothing was called.
    const auto entries = engineCase.log("TxSdkWrapper::" + operation);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().level, QStringLiteral("Info"));
    QCOMPARE(entries.first().text, QStringLiteral(" ret: %1 params: %2")
                                       .arg(result)
                                       .arg(request.isNull() ? QStringLiteral("{}") : QString::fromUtf8(request)));
}
