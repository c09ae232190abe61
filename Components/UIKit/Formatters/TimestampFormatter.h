// How long ago something happened ("X days ago" ... "A few seconds ago"), and the absolute date and time
// behind it for tooltips, with the year only when it is not the current one. The texts and date patterns
// come from the "Widget" and "Generic" tables.
#pragma once

#include <chrono>
#include <string>

class TimestampFormatter {
public:
    using Clock = std::chrono::system_clock;
    // The days, hours or minutes (the first that is at least 1) from the event to the reference moment;
    // the seconds text for less than a minute and for a moment after the reference.
    static std::string string(Clock::time_point date, Clock::time_point reference);
};

class TimestampTooltipFormatter {
public:
    // "MMM d, HH:mm" in the current year, "MMM d, yyyy, HH:mm" otherwise (local time).
    static std::string string(std::chrono::system_clock::time_point date, std::chrono::system_clock::time_point now);
    // The date written by a date pattern: MMM (month name), d, yyyy, HH, h, mm, a; quoted or other text
    // is copied.
    static std::string format(std::chrono::system_clock::time_point date, const std::string& pattern);
    // The full date and time with a 12-hour clock ("MMM d, yyyy h:mm a").
    static std::string absoluteDate(std::chrono::system_clock::time_point date);
};
