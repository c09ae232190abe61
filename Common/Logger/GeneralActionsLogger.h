// The general-actions log "general_actions.log": one human-readable line per user, system or application
// action, in the "Logs" folder of the application-support folder, shared by the application and the
// file-system daemons. Past 10 MiB the file is rotated into general_actions.zip beside it. Processes that
// share the file take an advisory lock (flock on a lock file beside it) around each append and rotation.
// The actions submitted while the queue is busy are written together, under one lock, in one write
// (a burst of file operations logs several lines per file).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Logger/BatchedDelivery.h"
#include "Platform/Error.h"

enum class MessageType : int { user = 0, system = 1, app = 2 };
std::optional<MessageType> messageTypeFromRawValue(int rawValue);
// "USER", "SYSTEM", "APP"
std::string toString(MessageType type);

// Queue: formatting, writing, rotating and the name updates run on "com.orvane.logging.generalActions.serial",
// in submission order; submissions wait in m_submissions for the queue's next turn.
class GeneralActionsLogger {
public:
    // A failure report: message and parameters (null when none).
    using FailureReporter = std::function<void(const std::string& message, const nlohmann::json& params)>;

    static constexpr std::uint64_t kMaximumLogfileSize = 10485760;  // 10 MiB
    static constexpr std::size_t kMaximumMessageLength = 4000;       // bytes
    static constexpr const char* kLogFileName = "general_actions.log";

    static GeneralActionsLogger& shared();
    static void user(const std::string& message);
    static void system(const std::string& message);
    static void app(const std::string& message);
    static void setDiskName(const std::string& name);
    static void setDeviceTypeName(const std::string& name);

    // folder: where the log lives (created when missing). The default reporter writes to the standard
    // output and sends the report to a crash-report backend at level 200.
    GeneralActionsLogger(std::filesystem::path folder, std::string logFileName = kLogFileName,
                         std::uint64_t maximumLogfileSize = kMaximumLogfileSize, FailureReporter reporter = nullptr);
    ~GeneralActionsLogger();

    void log(const std::string& message, MessageType category);
    void updateDiskName(std::string name);
    void updateDeviceTypeName(std::string name);
    // Waits until every action submitted so far is written.
    void flush();

    // The line for one action, with its line break.
    std::string formatEntry(const std::string& message, MessageType category,
                            std::chrono::system_clock::time_point date) const;

    std::filesystem::path logFilePath() const { return m_folder / m_logFileName; }
    std::filesystem::path archivePath() const;
    std::filesystem::path temporaryPath() const;

private:
    struct Action {
        std::string message;
        MessageType category;
        std::chrono::system_clock::time_point date;
    };
    struct DiskName {
        std::string name;
    };
    struct DeviceTypeName {
        std::string name;
    };
    using Submission = std::variant<Action, DiskName, DeviceTypeName>;

    // On the queue: formats and appends one turn's submissions, in order.
    void writeSubmissions(std::vector<Submission>& submissions);
    // The lines in order, as one append each (a rotation may come between two).
    void appendMessages(const std::vector<std::string>& lines);
    bool shouldRotate();
    Status rotate();
    void report(const std::string& message, const nlohmann::json& params = nullptr) const;

    // Set once in the constructor.
    const std::filesystem::path m_folder;
    const std::string m_logFileName;
    const std::uint64_t m_maximumLogfileSize;
    const FailureReporter m_reporter;
    BatchedDelivery<Submission> m_submissions;
    // Touched only on the queue.
    std::optional<std::string> m_diskName;
    std::optional<std::string> m_deviceTypeName;
};

using OVGeneralActionsLogger = GeneralActionsLogger;
