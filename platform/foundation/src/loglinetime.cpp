/*
 * Appends the local time to a string, formatting date and time anew only when the calling thread
 * meets another second.
 */
#include "loglinetime.h"

#include <ctime>

namespace LogLineTime {

void appendLocalMilliseconds(std::string &out)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    thread_local time_t cachedSecond = -1;
    thread_local char cached[24];
    if (now.tv_sec != cachedSecond) {
        std::tm local{};
        localtime_r(&now.tv_sec, &local);
        std::strftime(cached, sizeof cached, "%Y-%m-%d %H:%M:%S", &local);
        cachedSecond = now.tv_sec;
    }
    // 7 ms becomes the digits 0, 0 and 7, keeping stamps equally wide.
    const int ms = int(now.tv_nsec / 1000000);
    out += cached;
    out += '.';
    out += char('0' + ms / 100);
    out += char('0' + ms / 10 % 10);
    out += char('0' + ms % 10);
}

} // namespace LogLineTime
