#include "Common/CrashReport/ProcessCrashReporting.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/DataStorage/AppGroupDefaults.h"
#include "Common/Logger/CrashReport/UserDefaultsCrashReportDefaults.h"
#include "Common/Logger/Logger.h"
#include "Platform/Network/TrustedCertificates.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {

constexpr const char* kReportsFolderName = "CrashReports";

}  // namespace

std::string ProcessCrashReporting::processName(Program program)
{
    switch (program) {
    case Program::application: return "OrvaneConnect";
    case Program::fileSystemDaemon: return "OrvaneDriveFS";
    case Program::fileManagerModule: return "OrvaneFinderSync";
    }
    return "OrvaneConnect";
}

std::string ProcessCrashReporting::standardSuiteName(Program program)
{
    // The application's standard suite is the one its client id lives in; the other programs read their
    // own defaults, named after the program as the launch context names them.
    if (program == Program::application)
        return "com.orvane.Orvane-Drive";
    return "com.orvane." + processName(program);
}

std::filesystem::path ProcessCrashReporting::reportsFolder(Program program)
{
    auto support = ApplicationSupportPaths::supportFolder();
    if (!support)
        return {};
    return *support / kReportsFolderName / processName(program);
}

CrashReportEnvironment ProcessCrashReporting::environment(Program program)
{
    CrashReportEnvironment environment;
    environment.processName = processName(program);
    environment.appVersion = BuildInfo::appVersion();
    environment.appBuildNumber = BuildInfo::appBuildNumber();
    environment.reportsFolder = reportsFolder(program);
    environment.trustedCertificates = trustedcertificates::fromEnvironment();
    // Stops the process with "Cannot get app group defaults" when the shared suite cannot be opened.
    environment.appGroupDefaults = UserDefaultsCrashReportDefaults::create(AppGroupDefaults::fuseAppGroupDefaults());
    if (auto standard = UserDefaultsCrashReportDefaults::open(standardSuiteName(program)))
        environment.standardDefaults = *standard;
    else
        Logger::sharedLogger()->error("Cannot open the crash reports' defaults",
                                      {{"suite", standardSuiteName(program)}, {"error", standard.error().message}});
    if (program == Program::fileManagerModule) {
        environment.crashHandlers = CrashReporter::CrashHandlers::none;
    } else {
        environment.notificationCenter = DistributedNotificationCenter::defaultCenter();
    }
    return environment;
}

void ProcessCrashReporting::start(Program program)
{
    auto environment = ProcessCrashReporting::environment(program);
    if (!environment.standardDefaults || environment.reportsFolder.empty())
        return;  // logged above, or no application-support folder: nothing could be kept or limited
    CrashReportInstance::start(std::move(environment));
}
