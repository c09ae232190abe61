// Decides whether a log item's application may be reported: reads by system components (file manager,
// previews, indexer) and by processes without a name never are; the cloud configuration's
// "localReadEventsBlacklistMac" adds names of its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileSystem/Diagnostics/Analytics/LogItem.h"

// Answers false (do not report), true, or none (no objection).
class LogItemValidator {
public:
    virtual ~LogItemValidator() = default;
    virtual std::optional<bool> validate(const LogItem& item) const = 0;
};

// Thread-safe: all methods (the configuration source is called on each question).
class ApplicationValidator final : public LogItemValidator {
public:
    static constexpr const char* kBlacklistKey = "localReadEventsBlacklistMac";
    // The current cloud configuration of the drive (none before it arrived).
    using CloudConfiguration = std::function<std::optional<nlohmann::json>()>;

    static const std::vector<std::string>& builtInBlacklist();

    explicit ApplicationValidator(CloudConfiguration cloudConfiguration,
                                  std::vector<std::string> applicationsBlacklist = builtInBlacklist());

    // False when the application name equals (case matters) a configured or built-in name; else none.
    std::optional<bool> validate(const LogItem& item) const override;

private:
    // Set once in the constructor.
    const CloudConfiguration m_cloudConfiguration;
    const std::vector<std::string> m_applicationsBlacklist;
};
