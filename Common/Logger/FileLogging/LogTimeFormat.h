// Formats a time for log lines and file names: a strftime pattern plus, when asked, the milliseconds
// after a separator.
#pragma once

#include <chrono>
#include <string>

enum class LogTimeZone { local, utc };

// pattern: strftime fields; millisecondsSeparator: 0 for none, else the character before "SSS".
std::string formatLogTime(std::chrono::system_clock::time_point time, const char* pattern, LogTimeZone zone,
                          char millisecondsSeparator);
