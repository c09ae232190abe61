/*
 * Turns a time point into text through strftime, with the milliseconds worked out apart because
 * strftime has no field for them.
 */
#include "Common/Logger/FileLogging/LogTimeFormat.h"

#include <cstdio>
#include <ctime>

std::string formatLogTime(std::chrono::system_clock::time_point time, const char* pattern, LogTimeZone zone,
                          char millisecondsSeparator)
{
    auto seconds = std::chrono::system_clock::to_time_t(time);
    auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // Kept within 0 to 999 before 1970 too: -1500 ms gives 500 here, and the seconds drop from -1
    // to -2, since -2 s + 500 ms is -1.5 s.
    long milliseconds = static_cast<long>(((sinceEpoch % 1000) + 1000) % 1000);
    if (sinceEpoch < 0 && milliseconds != 0)
        --seconds;  // to_time_t truncates toward zero
    std::tm tm{};
    if (zone == LogTimeZone::utc)
        gmtime_r(&seconds, &tm);
    else
        localtime_r(&seconds, &tm);
    char buffer[128];
    size_t length = std::strftime(buffer, sizeof buffer, pattern, &tm);
    std::string text(buffer, length);
    if (millisecondsSeparator) {
        char millis[8];
        std::snprintf(millis, sizeof millis, "%c%03ld", millisecondsSeparator, milliseconds);
        text += millis;
    }
    return text;
}
