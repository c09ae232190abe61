// The event the crash reporter sends: a crash read back from a stored report, or an event built by the
// caller (a severe log record). Its JSON form is what the sender posts and what the outbox keeps.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct CrashReportFrame {
    std::optional<std::string> function;
    std::optional<bool> inApp;
    std::optional<std::string> module;
    std::optional<std::string> instructionAddress;
};

struct CrashReportStackTrace {
    // Oldest call first: the last frame is where the thread stopped.
    std::vector<CrashReportFrame> frames;
};

struct CrashReportThread {
    std::optional<CrashReportStackTrace> stacktrace;
    bool crashed = false;
};

struct CrashReportException {
    std::string type;
    std::string value;
    std::optional<CrashReportThread> thread;
};

// The reporter's own severity scale.
enum class CrashReportSeverity { info, warning, error, fatal };
std::string toString(CrashReportSeverity severity);
// The codes the log backend uses: 3 error, 4 fatal, anything else info.
CrashReportSeverity crashReportSeverityFromCode(int code);

struct CrashReportEvent {
    std::string eventId;  // 32 lower-case hex digits
    std::chrono::system_clock::time_point timestamp = std::chrono::system_clock::now();
    CrashReportSeverity severity = CrashReportSeverity::error;
    std::optional<std::string> message;
    std::optional<std::map<std::string, std::string>> tags;
    std::vector<CrashReportException> exceptions;
    std::optional<std::vector<CrashReportThread>> threads;
    std::optional<nlohmann::json> debugImages;
    std::optional<std::vector<std::string>> fingerprint;
    nlohmann::json context = nlohmann::json::object();  // named contexts
    nlohmann::json user;                                // null or {"id", "username", "data"}
    std::vector<std::string> breadcrumbs;               // oldest first
    std::string release;
    std::string dist;
    std::string environment;

    static std::string newEventId();
    nlohmann::json toJson() const;
    // None when the JSON is not an event.
    static std::optional<CrashReportEvent> fromJson(const nlohmann::json& json);
};
