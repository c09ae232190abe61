// The date form of the skipped-file and upload listings, "MMM d, yyyy, HH:mm" in the user's time zone:
// abbreviated month name, day, four-digit year, then the 24-hour time ("Mar 7, 2026, 09:05").
#pragma once

#include <chrono>
#include <ctime>
#include <string>

// Stateless; thread-safe.
struct CommandLineDateFormatter {
    static std::string string(std::chrono::system_clock::time_point date)
    {
        static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        std::time_t seconds = std::chrono::system_clock::to_time_t(date);
        std::tm local{};
        if (!localtime_r(&seconds, &local))
            return {};
        char time[8];
        std::snprintf(time, sizeof time, "%02d:%02d", local.tm_hour % 100, local.tm_min % 100);
        return std::string(kMonths[local.tm_mon % 12]) + " " + std::to_string(local.tm_mday) + ", "
               + std::to_string(local.tm_year + 1900) + ", " + time;
    }
};
