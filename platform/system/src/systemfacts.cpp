/*
 * Collects facts about the machine from os-release, uname, /proc and the boot clock. Files are
 * read line by line by two small parsers, and the public methods turn their text into strings and
 * numbers. What cannot be found comes back as an empty string, no value or 0, not as an error.
 */
#include "systemfacts.h"

#include <QRegularExpression>

#include <ctime>
#include <fstream>
#include <string>
#include <sys/utsname.h>

namespace {

// "KEY=value" or KEY="value" of os-release.
QString osReleaseValue(const std::string &key)
{
    // The first file that opens decides: when it lacks the key, the second is not tried.
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        if (!file)
            continue;
        std::string line;
        // The '=' belongs to the prefix, so a search for VERSION does not stop at VERSION_ID=12.
        const std::string prefix = key + "=";
        while (std::getline(file, line)) {
            if (line.compare(0, prefix.size(), prefix) != 0)
                continue;
            QString value = QString::fromStdString(line.substr(prefix.size())).trimmed();
            if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
                value = value.mid(1, value.size() - 2);
            return value;
        }
        return QString();
    }
    return QString();
}

// The value of "name: value" lines of a /proc file; none when the file or the line is missing.
std::optional<std::string> procValue(const char *path, const std::string &name)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::string line;
    while (std::getline(file, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        // Keys are padded before the colon, as in "model name\t: ...". A key of blanks only
        // becomes empty, since npos + 1 is 0.
        key.erase(key.find_last_not_of(" \t") + 1);
        if (key != name)
            continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        // The first match wins; /proc/cpuinfo repeats its lines for each processor.
        return value;
    }
    return std::nullopt;
}

std::optional<quint64> meminfoBytes(const std::string &name)
{
    const auto value = procValue("/proc/meminfo", name);
    if (!value)
        return std::nullopt;
    // stoull stops at the blank before the unit, so 16318412 times 1024 gives 16710053888 bytes.
    // It throws when there is no number or it is too large, and that becomes no value.
    try {
        // "16318412 kB"
        return quint64(std::stoull(*value)) * 1024;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

SystemFacts::WindowsVersion SystemFacts::windowsVersion()
{
    WindowsVersion version;
    version.productName = osReleaseValue("PRETTY_NAME");
    version.releaseId = osReleaseValue("VERSION_ID");
    struct utsname names {};
    if (uname(&names) == 0) {
        // "6.1.0-18-amd64": version 6.1.0, build 18.
        const QString release = QString::fromLocal8Bit(names.release);
        // Needs a number right after the first dash. "6.9.1-arch1-1" has none there, so the whole
        // release text becomes the build number and ubr is not set.
        const auto match = QRegularExpression(QStringLiteral("^([0-9.]+)-([0-9]+)")).match(release);
        if (match.hasMatch()) {
            version.currentBuildNumber = match.captured(1);
            version.ubr = match.captured(2).toUInt();
        } else {
            version.currentBuildNumber = release;
        }
    }
    return version;
}

std::optional<QString> SystemFacts::processorName()
{
    const auto name = procValue("/proc/cpuinfo", "model name");
    if (!name)
        return std::nullopt;
    return QString::fromStdString(*name);
}

std::optional<SystemFacts::Memory> SystemFacts::memory()
{
    const auto total = meminfoBytes("MemTotal");
    const auto available = meminfoBytes("MemAvailable");
    // One figure without the other is not reported; MemAvailable is absent from old kernels.
    if (!total || !available)
        return std::nullopt;
    return Memory{*total, *available};
}

quint64 SystemFacts::tickCount64()
{
    timespec now {};
    // Unlike the monotonic clock, this one also counts the time the machine was suspended.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    // 12 s and 345678901 ns give 12345 ms.
    return quint64(now.tv_sec) * 1000 + quint64(now.tv_nsec) / 1000000;
}
