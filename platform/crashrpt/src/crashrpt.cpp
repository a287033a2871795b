/*
 * Writes a report folder when a fatal signal arrives and uploads finished folders after a later
 * install(). Ordinary calls collect files and properties in one State object, and
 * publishSnapshot() freezes them into plain strings behind an atomic pointer, which the signal
 * handler reads to write the report. install() has to come first, since addFile() and
 * addProperty() refuse to work without it. report.json joins the two halves: it is written last,
 * and pendingReports() accepts only folders that contain it. ReportUploader then sends those
 * folders one at a time from the event loop.
 */
#include "crashrpt.h"

#include "crashhandling.h"
#include "crashrptlogging.h"
#include "logpipeline.h"
#include "minidump.h"
#include "signalsafe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace crashrpt {
namespace {

const char kReportFile[] = "report.json";
const char kFilesFolder[] = "files";
const char kDumpFile[] = "crash.dmp";

// Everything the signal handler needs, prepared ahead on the normal thread:
// the handler itself only formats integers and makes system calls.
struct Snapshot
{
    struct File
    {
        // Absolute path, so a later change of working directory does not matter.
        std::string source;
        std::string destination; // file name inside the report's files folder
    };
    std::string reportFolder;
    std::string folderPrefix; // report folder + "/" + application name + "-"
    std::string jsonHead;     // report.json up to the crash-time members
    std::vector<File> files;
};

// The position in this array is also the index into State::previous, so install, uninstall and the
// handler must all walk it in the same order.
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

struct State
{
    bool installed = false;
    InstallInfo info;
    QString reportFolder;
    QList<QPair<QString, QString>> files; // path, destination name
    // Destination name and description, parallel to files: entry i here belongs to entry i there,
    // so both lists must grow together.
    QList<QPair<QString, QString>> fileDescriptions;
    QMap<QString, QString> properties;
    std::vector<std::unique_ptr<Snapshot>> snapshots; // kept alive: the handler may hold an old one
    struct sigaction previous[kSignalCount];
    // Stays allocated after uninstall() and is reused by the next install(), because the kernel
    // still has its address.
    std::unique_ptr<char[]> altStack;
    // A QPointer, so it turns null by itself if the uploader is deleted elsewhere.
    QPointer<ReportUploader> uploader;
    QString lastError;
};

State &state()
{
    static State s;
    return s;
}

std::atomic<const Snapshot *> g_snapshot{nullptr};
// Set by the first fatal signal and cleared only by install(), so a crash during reporting cannot
// start a second report.
std::atomic<bool> g_handling{false};

// Runs inside the signal handler, so paths are built in stack buffers and nothing is allocated
// here. A folder comes out as prefix, seconds, dash, pid: with the application name "App",
// "App-1700000000-4242".
void writeReport(const Snapshot &snapshot, const ExceptionPointers &exception)
{
    using SignalSafe::appendNumber;
    using SignalSafe::appendText;
    char folder[4096];
    const char *folderEnd = folder + sizeof folder;
    char *p = appendText(folder, folderEnd, snapshot.folderPrefix.c_str());
    // Read once, so the folder name and the "time" member agree.
    const long long now = static_cast<long long>(::time(nullptr));
    // Two numbers of up to 20 characters, the dash and the terminator must still fit; a cut-off
    // name could point to another folder.
    if (folderEnd - p < 64)
        return;
    p = appendNumber(p, folderEnd, now);
    p = appendText(p, folderEnd, "-");
    appendNumber(p, folderEnd, static_cast<long long>(::getpid()));
    ::mkdir(snapshot.reportFolder.c_str(), 0700);
    // An existing folder is accepted: it carries the same second and pid, and its contents are
    // written over or added to.
    if (::mkdir(folder, 0700) != 0 && errno != EEXIST)
        return;

    char path[4096];
    const char *pathEnd = path + sizeof path;
    char *q = appendText(path, pathEnd, folder);
    q = appendText(q, pathEnd, "/");
    // Every path below is built from this point, which overwrites the previous tail and keeps the
    // folder part.
    char *afterFolder = q;

    appendText(afterFolder, pathEnd, kFilesFolder);
    ::mkdir(path, 0700);
    for (const Snapshot::File &file : snapshot.files) {
        char *r = appendText(afterFolder, pathEnd, kFilesFolder);
        r = appendText(r, pathEnd, "/");
        appendText(r, pathEnd, file.destination.c_str());
        // The result is not checked, so one unreadable file does not stop the rest of the report.
        SignalSafe::copyFile(file.source.c_str(), path);
    }
    // The crashing thread's dump, by the one writer of the process's dumps.
    char *d = appendText(afterFolder, pathEnd, kFilesFolder);
    d = appendText(d, pathEnd, "/");
    appendText(d, pathEnd, kDumpFile);
    MiniDump::writeFile(path, exception);

    // The report file comes last: its presence marks a finished report.
    appendText(afterFolder, pathEnd, kReportFile);
    const int fd = SignalSafe::createPrivateFile(path);
    // Without report.json the folder is never listed as pending, so it is not uploaded.
    if (fd < 0)
        return;
    SignalSafe::writeAll(fd, snapshot.jsonHead.data(), snapshot.jsonHead.size());
    // The labels take 26 characters and three 20-digit numbers 60 more, so 128 bytes are enough.
    char tail[128];
    const char *tailEnd = tail + sizeof tail;
    // Continues the object that jsonHead left open after a comma, giving for example
    // "signal":11,"time":1700000000,"pid":4242} as the end of the file.
    char *t = appendText(tail, tailEnd, "\"signal\":");
    t = appendNumber(t, tailEnd, exception.signalNumber);
    t = appendText(t, tailEnd, ",\"time\":");
    t = appendNumber(t, tailEnd, now);
    t = appendText(t, tailEnd, ",\"pid\":");
    t = appendNumber(t, tailEnd, static_cast<long long>(::getpid()));
    appendText(t, tailEnd, "}\n");
    SignalSafe::writeText(fd, tail);
    ::close(fd);
}

void onFatalSignal(int signalNumber, siginfo_t *info, void *context)
{
    const int savedErrno = errno;
    // A second fault while reporting goes straight to the default action.
    if (!g_handling.exchange(true)) {
        // The log's last lines are still queued: into the file before it is copied.
        LogPipeline::flushAtCrash();
        // Null after uninstall(); the signal is then only passed on.
        if (const Snapshot *snapshot = g_snapshot.load()) {
            ExceptionPointers exception;
            exception.signalNumber = signalNumber;
            exception.signalInfo = info;
            exception.context = context;
            exception.threadId = ::syscall(SYS_gettid);
            writeReport(*snapshot, exception);
        }
    }
    // Hand the signal on to whoever had it before us (normally: terminate).
    for (int i = 0; i < kSignalCount; ++i) {
        // state() is already constructed here, because install() used it before it registered this
        // handler.
        if (kSignals[i] == signalNumber) {
            ::sigaction(signalNumber, &state().previous[i], nullptr);
            break;
        }
    }
    ::raise(signalNumber);
    // The signal is blocked while its own handler runs, so the raised one stays pending and is
    // delivered on return, to the action restored above.
    errno = savedErrno;
}

// --- normal-thread side ----------------------------------------------------

void publishSnapshot()
{
    // Rebuilds the whole snapshot on each change instead of editing the published one, which a
    // handler on another thread could be reading at that moment.
    State &s = state();
    auto snapshot = std::make_unique<Snapshot>();
    snapshot->reportFolder = QFile::encodeName(s.reportFolder).toStdString();
    QString safeName = s.info.appName;
    // The name becomes part of a folder name, so a slash or space must not survive: "My App/2"
    // turns into "My_App_2".
    safeName.replace(QRegExp(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    snapshot->folderPrefix = QFile::encodeName(s.reportFolder + QLatin1Char('/') + safeName + QLatin1Char('-')).toStdString();

    QJsonObject properties;
    for (auto it = s.properties.cbegin(); it != s.properties.cend(); ++it)
        properties.insert(it.key(), it.value());
    QJsonArray files;
    for (int i = 0; i < s.files.size(); ++i) {
        files.append(QJsonObject{{QStringLiteral("name"), s.files.at(i).second},
                                 {QStringLiteral("description"), s.fileDescriptions.at(i).second}});
        snapshot->files.push_back({QFile::encodeName(s.files.at(i).first).toStdString(),
                                   QFile::encodeName(s.files.at(i).second).toStdString()});
    }
    // Listed by hand, since the dump is not among the registered files but lands in the same
    // folder.
    files.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(kDumpFile)},
                             {QStringLiteral("description"), QStringLiteral("Crash Dump")}});
    const QJsonObject head{
        {QStringLiteral("application"), s.info.appName},
        {QStringLiteral("version"), s.info.appVersion},
        {QStringLiteral("properties"), properties},
        {QStringLiteral("files"), files},
    };
    // "{...}" without its closing brace, ready for the crash-time members.
    QByteArray json = QJsonDocument(head).toJson(QJsonDocument::Compact);
    // {"a":1} becomes {"a":1, at this point. The head always has members, so the comma is valid
    // JSON once the tail follows.
    json.chop(1);
    json.append(',');
    snapshot->jsonHead = json.toStdString();

    // Published only when complete. Moving the unique_ptr afterwards does not change the address
    // of the object, so the stored pointer stays valid.
    g_snapshot.store(snapshot.get());
    s.snapshots.push_back(std::move(snapshot));
}

int setError(int code, const QString &message)
{
    // The text stays until the next failure or the next successful install(). Returning the code
    // lets callers record and return in one statement.
    state().lastError = message;
    return code;
}

// A destination name inside the report: no folders, nothing hidden.
QString destinationFor(const QString &path, const QString &wanted)
{
    // fileName() drops any folders: "logs/a b.txt" gives "a b.txt", then "a_b.txt". A wanted name
    // that ends in a slash gives an empty one, which falls through to "file" below.
    QString name = QFileInfo(wanted.isEmpty() ? path : wanted).fileName();
    name.replace(QRegExp(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    // Also disposes of "..", which would otherwise lead out of the files folder.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("file");
    QString unique = name;
    int n = 1;
    auto taken = [&](const QString &candidate) {
        // The dump is written after the copied files under this name and would collide with an
        // attached one.
        if (candidate == QLatin1String(kDumpFile))
            return true;
        for (const auto &file : state().files)
            if (file.second == candidate)
                return true;
        return false;
    };
    // The counter goes in front, which keeps the extension: a second "app.log" becomes
    // "2-app.log", a third "3-app.log".
    while (taken(unique))
        unique = QStringLiteral("%1-%2").arg(++n).arg(name);
    return unique;
}

} // namespace

QString defaultReportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/CrashReports");
}

int install(const InstallInfo &info)
{
    State &s = state();
    if (s.installed)
        return setError(AlreadyInstalled, QStringLiteral("already installed"));
    if (info.appName.isEmpty())
        return setError(InvalidArgument, QStringLiteral("no application name"));

    s.info = info;
    s.reportFolder = info.reportFolder.isEmpty() ? defaultReportFolder() : info.reportFolder;
    if (!QDir().mkpath(s.reportFolder))
        return setError(CannotCreateFolder, QStringLiteral("cannot create %1").arg(s.reportFolder));
    s.files.clear();
    s.fileDescriptions.clear();
    s.properties.clear();
    // Before the handlers go in, so that a crash right after registration already finds a
    // snapshot, still without files or properties.
    publishSnapshot();

    if (!s.altStack) {
        // Own stack, so a stack overflow can still be reported.
        const size_t size = 64 * 1024;
        s.altStack.reset(new char[size]);
        stack_t stack{};
        stack.ss_sp = s.altStack.get();
        stack.ss_size = size;
        ::sigaltstack(&stack, nullptr);
    }
    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    // SA_SIGINFO selects the three-argument handler, and SA_ONSTACK makes it run on the alternate
    // stack set above.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
        if (::sigaction(kSignals[i], &action, &s.previous[i]) != 0) {
            // Undoes the handlers already replaced, so a failed install() leaves none of ours
            // behind.
            for (int j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &s.previous[j], nullptr);
            return setError(CannotInstallHandler, QStringLiteral("cannot install the signal handlers"));
        }
    }
    g_handling.store(false);
    s.installed = true;

    // Without a valid address the reports simply stay on disk.
    if (info.uploadUrl.isValid() && !pendingReports(s.reportFolder).isEmpty()) {
        auto *uploader = new ReportUploader(s.reportFolder, info.uploadUrl, info.flags & RawUpload);
        s.uploader = uploader;
        uploader->start();
    }
    s.lastError.clear();
    return Ok;
}

int addFile(const QString &path, const QString &destinationName, const QString &description, quint32 flags)
{
    State &s = state();
    if (!s.installed)
        return setError(NotInstalled, QStringLiteral("not installed"));
    // The file must exist now, although its contents are read only at the crash.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return setError(FileMissing, QStringLiteral("no such file: %1").arg(path));
    if (!(flags & CopyAtCrash))
        return setError(InvalidArgument, QStringLiteral("only files copied at the crash are supported"));
    const QString destination = destinationFor(path, destinationName);
    s.files.append({QFileInfo(path).absoluteFilePath(), destination});
    s.fileDescriptions.append({destination, description});
    // Both lists have to be filled by now, since the snapshot reads them by the same index.
    publishSnapshot();
    return Ok;
}

int addProperty(const QString &name, const QString &value)
{
    State &s = state();
    if (!s.installed)
        return setError(NotInstalled, QStringLiteral("not installed"));
    if (name.isEmpty())
        return setError(InvalidArgument, QStringLiteral("no property name"));
    // Setting a name again replaces its earlier value.
    s.properties.insert(name, value);
    publishSnapshot();
    return Ok;
}

int uninstall()
{
    State &s = state();
    if (!s.installed)
        return setError(NotInstalled, QStringLiteral("not installed"));
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &s.previous[i], nullptr);
    // Order matters: handlers are restored first, then the pointer is cleared, and only then are
    // the snapshots freed, so a later load finds null and not a dangling address.
    g_snapshot.store(nullptr);
    s.snapshots.clear();
    // Deleting null is harmless when nothing was uploaded.
    delete s.uploader.data();
    s.installed = false;
    return Ok;
}

bool isInstalled() { return state().installed; }

QString lastErrorMessage() { return state().lastError; }

ReportUploader *currentUploader() { return state().uploader.data(); }

QStringList pendingReports(const QString &reportFolder)
{
    QStringList reports;
    const QDir dir(reportFolder);
    // Sorted by name, so reports of one application and equally long timestamps come oldest first.
    // A folder that does not exist gives an empty list.
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (QFileInfo(entry.absoluteFilePath() + QLatin1Char('/') + QLatin1String(kReportFile)).isFile())
            reports << entry.absoluteFilePath();
    }
    return reports;
}

ReportUploader::ReportUploader(const QString &reportFolder, const QUrl &url, bool rawUpload, QObject *parent)
    : QObject(parent)
    , m_folder(reportFolder)
    , m_url(url)
    , m_raw(rawUpload)
    , m_network(new QNetworkAccessManager(this))
{
}

void ReportUploader::start()
{
    // The queue is fixed here; reports that appear later wait for another start().
    m_queue = pendingReports(m_folder);
    // Start from the event loop: install() runs before it.
    QTimer::singleShot(0, this, &ReportUploader::uploadNext);
}

void ReportUploader::uploadNext()
{
    // Reached at the end of every run, even with an empty queue, so finished() is emitted once per
    // start().
    if (m_queue.isEmpty()) {
        m_finished = true;
        emit finished(m_sent, m_failed);
        return;
    }
    // Taken off before the attempt, so a failing report is not retried in this run and cannot
    // block those behind it.
    const QString reportPath = m_queue.takeFirst();
    QFile reportFile(reportPath + QLatin1Char('/') + QLatin1String(kReportFile));
    QByteArray report;
    if (reportFile.open(QIODevice::ReadOnly))
        report = reportFile.readAll();
    // An unreadable or malformed report gives an empty object; the fields are then empty strings,
    // and the upload still goes ahead.
    const QJsonObject fields = QJsonDocument::fromJson(report).object();

    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto addField = [multipart](const QString &name, const QByteArray &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value);
        multipart->append(part);
    };
    addField(QStringLiteral("appname"), fields.value(QStringLiteral("application")).toString().toUtf8());
    addField(QStringLiteral("appversion"), fields.value(QStringLiteral("version")).toString().toUtf8());
    const QJsonObject properties = fields.value(QStringLiteral("properties")).toObject();
    for (auto it = properties.begin(); it != properties.end(); ++it)
        addField(QStringLiteral("property_") + it.key(), it.value().toString().toUtf8());

    auto addFilePart = [this, multipart](const QString &fieldName, const QString &fileName, const QByteArray &content) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(fieldName, fileName));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        // Base64 turns 3 bytes into 4 characters, so a 600 kB file travels as 800 kB; raw mode
        // avoids that.
        if (m_raw) {
            part.setBody(content);
        } else {
            part.setRawHeader("Content-Transfer-Encoding", "base64");
            part.setBody(content.toBase64());
        }
        multipart->append(part);
    };
    addFilePart(QStringLiteral("report"), QString::fromLatin1(kReportFile), report);
    const QDir files(reportPath + QLatin1Char('/') + QLatin1String(kFilesFolder));
    for (const QFileInfo &file : files.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        QFile f(file.absoluteFilePath());
        // A file that cannot be opened is left out and the others are still sent. Contents are
        // held in memory until the request is done.
        if (f.open(QIODevice::ReadOnly))
            addFilePart(QStringLiteral("file_") + file.fileName(), file.fileName(), f.readAll());
    }

    QNetworkRequest request(m_url);
    // A stalled transfer is aborted and ends in onReplyFinished() as an error, so the queue moves
    // on.
    request.setTransferTimeout(kUploadTimeoutMs);
    QNetworkReply *reply = m_network->post(request, multipart);
    // The multipart has to outlive the asynchronous upload; as a child of the reply it is freed
    // along with it.
    multipart->setParent(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, reportPath] { onReplyFinished(reply, reportPath); });
}

void ReportUploader::onReplyFinished(QNetworkReply *reply, const QString &reportPath)
{
    reply->deleteLater();
    // Without an HTTP answer the attribute is missing and this is 0, which counts as a failure. A
    // 204 passes, a 302 does not.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        // Removed before the signal goes out, so receivers get the path of a folder that was
        // already deleted.
        QDir(reportPath).removeRecursively();
        ++m_sent;
        emit reportUploaded(reportPath);
    } else {
        ++m_failed;
        qCWarning(lcCrashrpt).noquote() << "crash report not uploaded:" << reportPath << reply->errorString();
        emit reportFailed(reportPath, reply->errorString());
    }
    // Success and failure both continue here, which keeps a single request in flight at a time.
    uploadNext();
}

} // namespace crashrpt
