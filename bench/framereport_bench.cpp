// The frame's services where they hold a thread up.
//
// A playback report blocks the GUI thread while it posts: the frame's reporter
// (the class's ids read from the course entry's properties, the range rule, the
// body, the synchronous post, the reply's token) against the bare post of a body
// made ahead and the reply's parsing, on the same local server.
//
// A crash's dump is written before the process may end: the dump writer on the
// calling thread's registers and stack, against a new owner-only file of the
// same size written in one go.
//
// Both paths run in every iteration, so a busy machine slows them alike. The
// counters are microseconds per report or dump of each and their ratio.

#include "appproperties.h"
#include "atrion/pacelogreport.h"
#include "configuremanager.h"
#include "crashhandling.h"
#include "httputil.h"
#include "jsonutil.h"
#include "minidump.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double microsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// A tick with two seeks in it: three ranges, the one across a jump dropped.
const ProgressReportSections kSections{{60000, 75000}, {75000, 190000}, {190000, 204000}};

QByteArray bareBody()
{
    const QJsonArray ranges{QJsonObject{{"playRangeStart", 60}, {"playRangeEnd", 75}},
                            QJsonObject{{"playRangeStart", 190}, {"playRangeEnd", 204}}};
    return QJsonDocument(QJsonObject{{"classId", 77},
                                     {"goodsId", 31},
                                     {"learnRangeSet", ranges},
                                     {"lessonId", 501},
                                     {"playSerialNum", 0},
                                     {"reportToken", ""}})
        .toJson(QJsonDocument::Compact);
}

void BM_FramePlaybackReport(benchmark::State &state)
{
    TempAppEnvironment env;
    TestHttpServer server;
    if (!env.isValid() || !server.listen()) {
        state.SkipWithError("no application folder or server");
        return;
    }
    ConfigureManager::Instance().loadFromJson(
        QStringLiteral(R"({"Config": {"environment": 0, "serverDomain": "%1"}})")
            .arg(server.url(QStringLiteral("/")).toString())
            .toUtf8());
    ConfigureManager::Instance().applyUrlTable();
    const QString url = AppProperties::pacelogUrl.get();
    const QString path = QUrl(url).path();
    server.setJsonReply(path, R"({"code":0,"data":{"token":"bench-report-token"}})");
    // As the course entry keeps them: a number or its text.
    AppProperties::lessonId.set(QStringLiteral("501"));
    AppProperties::productId.set(QStringLiteral("31"));
    AppProperties::classId.set(77);

    atrion::PacelogReport report;
    const QByteArray body = bareBody();
    double frameUs = 0;
    double bareUs = 0;
    for (auto _ : state) {
        const Clock::time_point frameStart = Clock::now();
        report.setProgressSectionVec(kSections);
        report.playbackProgress();
        const Clock::time_point frameEnd = Clock::now();
        frameUs += microsBetween(frameStart, frameEnd);

        const Clock::time_point bareStart = Clock::now();
        QByteArray reply;
        QVariantMap map;
        if (HttpUtil::getInstance()->playbackProgress(url, body, false, reply) == 0)
            JsonUtil::playbackProgress(reply, &map);
        bareUs += microsBetween(bareStart, Clock::now());
    }
    const QList<RecordedRequest> posts = server.requests(path);
    if (posts.size() != 2 * int(state.iterations()) || posts.first().body != body) {
        state.SkipWithError("the frame's report and the bare post differ");
        return;
    }
    const double reports = double(state.iterations());
    state.counters["frame_us"] = frameUs / reports;
    state.counters["bare_us"] = bareUs / reports;
    state.counters["ratio"] = frameUs / bareUs;
}
BENCHMARK(BM_FramePlaybackReport)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Stands a little stack between the caller and the dump, as a crash's handler has.
__attribute__((noinline)) bool writeDumpHere(const char *path)
{
    ucontext_t context;
    if (::getcontext(&context) != 0)
        return false;
    siginfo_t info{};
    info.si_signo = SIGSEGV;
    ExceptionPointers exception;
    exception.signalNumber = SIGSEGV;
    exception.signalInfo = &info;
    exception.context = &context;
    exception.threadId = ::syscall(SYS_gettid);
    return MiniDump::writeFile(path, exception);
}

void BM_CrashDump(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        state.SkipWithError("no folder");
        return;
    }
    const QByteArray dumpPath = QFile::encodeName(dir.filePath(QStringLiteral("bench_1.dmp")));
    const QByteArray barePath = QFile::encodeName(dir.filePath(QStringLiteral("bare.bin")));
    if (!writeDumpHere(dumpPath.constData())) {
        state.SkipWithError("the dump was not written");
        return;
    }
    const std::vector<char> bytes(size_t(QFileInfo(QFile::decodeName(dumpPath)).size()), 'x');

    double dumpUs = 0;
    double bareUs = 0;
    bool written = true;
    for (auto _ : state) {
        const Clock::time_point dumpStart = Clock::now();
        written = writeDumpHere(dumpPath.constData()) && written;
        const Clock::time_point dumpEnd = Clock::now();
        dumpUs += microsBetween(dumpStart, dumpEnd);

        const Clock::time_point bareStart = Clock::now();
        ::unlink(barePath.constData());
        const int fd = ::open(barePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && written;
        if (fd >= 0)
            ::close(fd);
        bareUs += microsBetween(bareStart, Clock::now());
    }
    if (!written) {
        state.SkipWithError("a file was not written");
        return;
    }
    const double dumps = double(state.iterations());
    state.counters["dump_us"] = dumpUs / dumps;
    state.counters["bare_us"] = bareUs / dumps;
    state.counters["ratio"] = dumpUs / bareUs;
    state.counters["dump_bytes"] = double(bytes.size());
}
BENCHMARK(BM_CrashDump)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
