#pragma once

#include <QString>

// The browser's log (QCefSetting::logfile()): load results, refused queries, downloads
// and page console messages. Lines take the process's log pipeline like the run's log:
// each is masked by SecretMatcher on the thread that logs it and appended by the
// pipeline's writer thread; the file is complete at exit and on a fatal signal. From
// kMaxFileBytes on the file is moved aside to "<name>.1.log" and begun anew.
namespace QCefLog {

constexpr quint64 kMaxFileBytes = 10485760; // a new file from 10 MiB on

// Lines logged from now on go to `path`, none while it is empty. Every line logged
// before is in the previous file when this returns.
void setPath(const QString &path);
void write(const QString &line);

} // namespace QCefLog
