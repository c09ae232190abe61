/*
 * Maps a crash event to JSON and back, with small helpers for severities, frames and threads that
 * both directions share. Writing leaves out optional parts that are unset, and reading restores
 * them as unset. Reading needs only an event id: many missing or mistyped fields keep their
 * defaults, while a mismatch inside some nested values makes the JSON library throw, which refuses
 * the whole event. A key added to one direction needs its counterpart in the other to survive a
 * round trip.
 */
#include "Common/Logger/CrashReport/CrashReportEvent.h"

#include <random>

using nlohmann::json;

std::string toString(CrashReportSeverity severity)
{
    // These texts are also the stored form that severityFromString matches, so changing one makes
    // events already stored under the old text read back as error.
    switch (severity) {
    case CrashReportSeverity::info: return "info";
    case CrashReportSeverity::warning: return "warning";
    case CrashReportSeverity::error: return "error";
    case CrashReportSeverity::fatal: return "fatal";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "info";
}

CrashReportSeverity crashReportSeverityFromCode(int code)
{
    // No code yields warning; code 2, for example, becomes info.
    switch (code) {
    case 3: return CrashReportSeverity::error;
    case 4: return CrashReportSeverity::fatal;
    default: return CrashReportSeverity::info;
    }
}

namespace {
std::optional<CrashReportSeverity> severityFromString(const std::string& text)
{
    // Searches through toString, so the texts are spelled in one place. A severity missing from
    // this list could be written but not read back.
    for (auto severity : {CrashReportSeverity::info, CrashReportSeverity::warning, CrashReportSeverity::error,
                          CrashReportSeverity::fatal})
        if (toString(severity) == text)
            return severity;
    return std::nullopt;
}

json frameToJson(const CrashReportFrame& frame)
{
    // Starts as an object so that a frame with no known field is written as {} and not null;
    // threadFromJson skips frames that are not objects.
    json out = json::object();
    if (frame.function)
        out["function"] = *frame.function;
    if (frame.inApp)
        out["in_app"] = *frame.inApp;
    if (frame.module)
        out["module"] = *frame.module;
    if (frame.instructionAddress)
        out["instruction_addr"] = *frame.instructionAddress;
    return out;
}

CrashReportFrame frameFromJson(const json& in)
{
    CrashReportFrame frame;
    // The reference is const, where operator[] on a missing key is undefined, so contains has to
    // come first.
    if (in.contains("function") && in["function"].is_string())
        frame.function = in["function"].get<std::string>();
    if (in.contains("in_app") && in["in_app"].is_boolean())
        frame.inApp = in["in_app"].get<bool>();
    if (in.contains("module") && in["module"].is_string())
        frame.module = in["module"].get<std::string>();
    if (in.contains("instruction_addr") && in["instruction_addr"].is_string())
        frame.instructionAddress = in["instruction_addr"].get<std::string>();
    return frame;
}

json threadToJson(const CrashReportThread& thread)
{
    json out = {{"crashed", thread.crashed}};
    // A missing stack trace and one with no frames stay distinct: the first writes no key, the
    // second an empty frames list.
    if (thread.stacktrace) {
        json frames = json::array();
        for (auto& frame : thread.stacktrace->frames)
            frames.push_back(frameToJson(frame));
        out["stacktrace"] = {{"frames", frames}};
    }
    return out;
}

CrashReportThread threadFromJson(const json& in)
{
    CrashReportThread thread;
    // Throws when the thread is not an object or crashed is not a boolean; fromJson catches it.
    thread.crashed = in.value("crashed", false);
    if (in.contains("stacktrace") && in["stacktrace"].is_object() && in["stacktrace"].contains("frames") &&
        in["stacktrace"]["frames"].is_array()) {
        CrashReportStackTrace trace;
        // Frames that are not objects are dropped, and the order of the others is kept.
        for (auto& frame : in["stacktrace"]["frames"])
            if (frame.is_object())
                trace.frames.push_back(frameFromJson(frame));
        thread.stacktrace = std::move(trace);
    }
    return thread;
}
}

std::string CrashReportEvent::newEventId()
{
    // One generator per thread, seeded at its first use, so concurrent callers need no lock.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (int part = 0; part < 2; ++part) {
        auto value = generator();
        // Each 64-bit draw gives 16 digits, lowest four bits first: a value ending in 0x2f starts
        // with "f2". Two draws make the 32 digits, leading zeros included.
        for (int i = 0; i < 16; ++i, value >>= 4)
            id.push_back(digits[value & 0xF]);
    }
    return id;
}

json CrashReportEvent::toJson() const
{
    // The timestamp is written as seconds since the epoch with a fraction, so 1500 ms becomes 1.5.
    json out = {
        {"event_id", eventId},
        {"timestamp", std::chrono::duration<double>(timestamp.time_since_epoch()).count()},
        {"level", toString(severity)},
        {"contexts", context},
        {"release", release},
        {"dist", dist},
        {"environment", environment},
        {"platform", "native"},
    };
    if (message)
        out["message"] = *message;
    if (tags)
        out["tags"] = *tags;
    // An empty list writes no key here, whereas threads below are optional and an empty but set
    // list is still written.
    if (!exceptions.empty()) {
        json values = json::array();
        for (auto& exception : exceptions) {
            json value = {{"type", exception.type}, {"value", exception.value}};
            if (exception.thread)
                value["thread"] = threadToJson(*exception.thread);
            values.push_back(std::move(value));
        }
        out["exception"] = {{"values", values}};
    }
    if (threads) {
        json values = json::array();
        for (auto& thread : *threads)
            values.push_back(threadToJson(thread));
        out["threads"] = {{"values", values}};
    }
    if (debugImages)
        out["debug_meta"] = {{"images", *debugImages}};
    if (fingerprint)
        out["fingerprint"] = *fingerprint;
    if (!user.is_null())
        out["user"] = user;
    if (!breadcrumbs.empty()) {
        json values = json::array();
        for (auto& breadcrumb : breadcrumbs)
            values.push_back({{"message", breadcrumb}});
        out["breadcrumbs"] = {{"values", values}};
    }
    return out;
}

std::optional<CrashReportEvent> CrashReportEvent::fromJson(const json& in)
{
    if (!in.is_object() || !in.contains("event_id") || !in["event_id"].is_string())
        return std::nullopt;
    // The typed reads below throw on a mismatch, such as a tag whose value is a number; the catch
    // turns that into none, so no half-read event gets out.
    try {
        CrashReportEvent event;
        event.eventId = in["event_id"].get<std::string>();
        // Without a numeric timestamp the event keeps its default, the time of this read.
        if (in.contains("timestamp") && in["timestamp"].is_number())
            event.timestamp = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(in["timestamp"].get<double>())));
        // An unknown level text counts as error, the same as a missing level.
        if (in.contains("level") && in["level"].is_string())
            event.severity = severityFromString(in["level"].get<std::string>()).value_or(CrashReportSeverity::error);
        if (in.contains("message") && in["message"].is_string())
            event.message = in["message"].get<std::string>();
        if (in.contains("tags") && in["tags"].is_object())
            event.tags = in["tags"].get<std::map<std::string, std::string>>();
        if (in.contains("exception") && in["exception"].contains("values"))
            for (auto& value : in["exception"]["values"]) {
                // A missing type or value becomes an empty string, but one of another kind throws
                // and refuses the event.
                CrashReportException exception{value.value("type", ""), value.value("value", ""), std::nullopt};
                if (value.contains("thread") && value["thread"].is_object())
                    exception.thread = threadFromJson(value["thread"]);
                event.exceptions.push_back(std::move(exception));
            }
        if (in.contains("threads") && in["threads"].contains("values")) {
            // Set before the loop so that an empty values list reads back as set and empty.
            event.threads.emplace();
            for (auto& value : in["threads"]["values"])
                event.threads->push_back(threadFromJson(value));
        }
        if (in.contains("debug_meta") && in["debug_meta"].contains("images"))
            event.debugImages = in["debug_meta"]["images"];
        if (in.contains("fingerprint") && in["fingerprint"].is_array())
            event.fingerprint = in["fingerprint"].get<std::vector<std::string>>();
        if (in.contains("contexts") && in["contexts"].is_object())
            event.context = in["contexts"];
        if (in.contains("user"))
            event.user = in["user"];
        if (in.contains("breadcrumbs") && in["breadcrumbs"].contains("values"))
            for (auto& value : in["breadcrumbs"]["values"])
                event.breadcrumbs.push_back(value.value("message", ""));
        event.release = in.value("release", "");
        event.dist = in.value("dist", "");
        event.environment = in.value("environment", "");
        return event;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}
