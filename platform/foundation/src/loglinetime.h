#pragma once

#include <string>

// The local time of a log line as "yyyy-MM-dd HH:mm:ss.zzz". The date and time part is
// formatted once per second and thread; a line only adds its milliseconds.
namespace LogLineTime {
void appendLocalMilliseconds(std::string &out);
}
