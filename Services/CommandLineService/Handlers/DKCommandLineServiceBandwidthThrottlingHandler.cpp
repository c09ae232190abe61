/*
 * Shows or changes the upload and download limits held by the preferences object. Both commands
 * arrive in one method, which tells them apart by name. A change is checked as a pair before
 * anything is stored, so one bad limit leaves both as they were.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceBandwidthThrottlingHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"
#include "Services/CommandLineService/Handlers/CommandLineParameterValues.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServicePreferencesUpdatesHandler.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceBandwidthThrottlingHandler::DKCommandLineServiceBandwidthThrottlingHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLinePreferences> preferences)
    : CommandLineCallHandler({OVCliCommand::setMaxBandwidth, OVCliCommand::showMaxBandwidth}),
      m_commandLineService(std::move(service)), m_preferences(std::move(preferences))
{
}

bool DKCommandLineServiceBandwidthThrottlingHandler::isValidLimit(std::int64_t value)
{
    // The values 1 to 24 and those below -1 are refused: 24 fails all three tests, 25 passes the
    // last, and 0 and -1 pass by equality.
    return value == kUnlimitedValue || value == kDefaultValue || value >= kMinRateValue;
}

nlohmann::json DKCommandLineServiceBandwidthThrottlingHandler::answer(
    const std::string& name, const nlohmann::json& params)
{
    if (!m_preferences)
        return errorReply(DKCommandLineServicePreferencesUpdatesHandler::kUnavailable);
    if (name == OVCliCommand::showMaxBandwidth) {
        auto limits = m_preferences->bandwidthThrottling();
        // Both special values, 0 and -1, are shown as an empty text, so the reply does not tell
        // them apart; 500 is shown as the text "500", not as a number.
        auto shown = [](std::int64_t limit) { return limit >= 1 ? std::to_string(limit) : std::string(); };
        return payloadReply(
            {{"maxUploadKBps", shown(limits.maxUploadKBps())}, {"maxDownloadKBps", shown(limits.maxDownloadKBps())}});
    }
    // A missing key reads as 0, which is the unlimited value and passes the check: a call with
    // only maxUploadKBps 100 stores 100 for upload and no limit for download.
    auto upload = CommandLineParameterValues::integer(params, "maxUploadKBps");
    auto download = CommandLineParameterValues::integer(params, "maxDownloadKBps");
    if (!isValidLimit(download) || !isValidLimit(upload))
        return errorReply("Speed should be at least 25 KB/s and be a numeric value.");
    m_preferences->updateBandwidthThrottling(OVBandwidthThrottling(upload, download));
    m_preferences->updatePreferences();
    return statusReply("Successfully set bandwidth throttling");
}
