#include "Services/CommandLineService/Handlers/DKCommandLineServiceListSkippedFilesHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineDateFormatter.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceListSkippedFilesHandler::DKCommandLineServiceListSkippedFilesHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<DKCommandLineSkippedProvider> skippedFilesProvider)
    : CommandLineCallHandler({OVCliCommand::listSkippedFiles}),
      m_commandLineService(std::move(service)), m_skippedFilesProvider(std::move(skippedFilesProvider))
{
}

const char* DKCommandLineServiceListSkippedFilesHandler::stringFromSkipReason(std::int64_t reason)
{
    static constexpr const char* kReasons[] = {
        "Unknown reason",          "Insufficient Permissions", "Too many files in folder", "File is too large",
        "File in use",             "Excluded extension",       "Malware detected",         "Unsupported characters",
        "No Connection",           "Name is too long",         "Path is too long",         "Unable to download",
        "No contents",             "Google Doc file",          "Out of space",             "Throttled extension",
        "Locked file",             "Server is too busy",
    };
    constexpr auto kCount = static_cast<std::int64_t>(std::size(kReasons));
    // A reason this table does not know is said to be unknown, not given another reason's text.
    return reason >= 0 && reason < kCount ? kReasons[reason] : kReasons[0];
}

nlohmann::json DKCommandLineServiceListSkippedFilesHandler::skippedFileObject(const CommandLineSkippedFile& entry)
{
    return {{"driveName", entry.driveName},
            {"path", entry.path},
            {"origin", entry.isOnline ? "online" : "offline"},
            {"reason", stringFromSkipReason(entry.reason)},
            {"timestamp", CommandLineDateFormatter::string(entry.timestamp)}};
}

nlohmann::json DKCommandLineServiceListSkippedFilesHandler::answer(const std::string&, const nlohmann::json& params)
{
    if (!m_skippedFilesProvider)
        return errorReply(DKCommandLineSkippedProvider::kUnavailable);
    return listReply(m_skippedFilesProvider->skippedFilesWithDriveName(text(params, "driveName"), std::nullopt),
                     &skippedFileObject);
}
