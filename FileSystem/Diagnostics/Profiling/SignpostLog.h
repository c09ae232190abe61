// A signpost log: named marks of intervals (a begin and its end, tied by an identifier the log makes)
// and of single events, written to a trace marker in the text form timeline tools read from it:
//   S|<pid>|<category>: <name>[: <message>]|<id>    an interval begins
//   F|<pid>|<the same text>|<id>                    it ends
//   I|<pid>|<category>: <name>[: <message>]          an event
// A "|" or a line break in a name or message (a path may hold either) is written as a space, so one
// mark stays one line.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "FileSystem/Diagnostics/Profiling/TraceMarkerFile.h"

// Thread-safe: all methods.
class SignpostLog {
public:
    static constexpr const char* kSubsystem = "com.orvane.drive.fs";

    // marker: where the marks go; none makes a log that marks nothing.
    SignpostLog(std::string category, std::shared_ptr<TraceMarkerFile> marker);

    bool isEnabled() const { return m_marker != nullptr; }
    const std::string& category() const { return m_category; }
    // A new identifier for one interval of this log (never 0).
    std::uint64_t makeSignpostID();

    // Marks the interval's begin and answers the text its end must repeat.
    std::string beginInterval(std::uint64_t id, const std::string& name, const std::string& message) const;
    void endInterval(std::uint64_t id, const std::string& text) const;
    void event(const std::string& name, const std::string& message) const;

private:
    std::string textOf(const std::string& name, const std::string& message) const;

    // Set once in the constructor.
    const std::string m_category;
    const std::shared_ptr<TraceMarkerFile> m_marker;
    const std::string m_pid;
    std::atomic<std::uint64_t> m_nextID{1};
};
