#include "seatlinklog.h"

#include <glog/logging.h>

#include <filesystem>
#include <mutex>

namespace {

// glog settings of the library.
constexpr int kStderrThreshold = google::GLOG_FATAL;
constexpr unsigned kMaxLogSizeMb = 10;
// "Seatlink-<date>-<time>.<pid>.log": a name that says what it is and what
// kind of file it is (the bare "-" ending left a file no viewer knew).
const char kFileExtension[] = ".log";
const char kBaseName[] = "/Seatlink-";

struct LogState {
    std::mutex mutex;
    int holders = 0;
    // False when glog was started by someone else in the process: it is shared,
    // and left running when the last holder goes.
    bool ownsGlog = false;
    std::string folder;
    // glog keeps a pointer to the program name while it runs.
    std::string programName;
};

LogState &state()
{
    static LogState s;
    return s;
}

void startGlog(LogState &s, const std::string &logDir)
{
    s.programName = logDir + kBaseName;
    google::InitGoogleLogging(s.programName.c_str());
    s.ownsGlog = true;
    // One file for every severity: the INFO file holds all of them.
    google::SetLogDestination(google::GLOG_INFO, s.programName.c_str());
    for (google::LogSeverity severity : {google::GLOG_WARNING, google::GLOG_ERROR, google::GLOG_FATAL})
        google::SetLogDestination(severity, "");
    for (google::LogSeverity severity : {google::GLOG_INFO, google::GLOG_WARNING, google::GLOG_ERROR, google::GLOG_FATAL})
        google::SetLogSymlink(severity, "");
    google::SetLogFilenameExtension(kFileExtension);
    FLAGS_stderrthreshold = kStderrThreshold;
    FLAGS_colorlogtostderr = true;
    FLAGS_logbufsecs = 0;
    FLAGS_max_log_size = kMaxLogSizeMb;
    FLAGS_stop_logging_if_full_disk = true;
}

} // namespace

SeatlinkLog::SeatlinkLog(const std::string &logDir)
{
    LogState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.holders++ == 0) {
        std::error_code ignored;
        std::filesystem::create_directory(logDir, ignored);
        if (google::IsGoogleLoggingInitialized())
            s.ownsGlog = false;
        else
            startGlog(s, logDir);
        s.folder = logDir;
    } else if (logDir != s.folder) {
        LOG(WARNING) << "log already running in " << s.folder << ", " << logDir << " not used";
    }
    LOG(INFO) << "接口构造函数。";
}

SeatlinkLog::~SeatlinkLog()
{
    LogState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    LOG(INFO) << "接口析构函数。";
    if (--s.holders > 0)
        return;
    if (s.ownsGlog)
        google::ShutdownGoogleLogging();
    s.ownsGlog = false;
    s.folder.clear();
}

std::string SeatlinkLog::runningFolder()
{
    LogState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.folder;
}

int SeatlinkLog::holders()
{
    LogState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.holders;
}
