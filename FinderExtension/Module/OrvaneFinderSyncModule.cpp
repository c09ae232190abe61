// The entry points nautilus looks up in the module: it registers the provider's type, asks for the
// types to instantiate, and shuts the module down when it quits.
#include "FinderExtension/Module/OrvaneFinderSyncProvider.h"

#include <chrono>
#include <ctime>

#include "Common/CrashReport/ProcessCrashReporting.h"
#include "Common/IPC/IPCLocations.h"
#include "Common/Logger/CrashReport/CrashReportLoggerBackend.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/DKLoggerRotatedFileBackend.h"

namespace {

// Every start writes a new "finder_sync <date>.log" in the extension's "logs" folder.
void setUpLogging()
{
    auto folder = IPCLocations::fromEnvironment().finderExtensionFolder / "logs";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    localtime_r(&seconds, &local);
    char stamp[64];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H_%M_%S", &local);
    char name[96];
    std::snprintf(name, sizeof(name), "finder_sync %s_%03d.log", stamp, static_cast<int>(millis));
    // The module's error lines go to the crash reporter too.
    DKLogger::sharedInstance()->addBackend(std::make_shared<CrashReportLoggerBackend>());
    DKLogger::sharedInstance()->addBackend(
        DKLoggerRotatedFileBackend::backendWithLogPath(folder / name, std::chrono::duration<double>(0), 3, 10485760,
                                                       nullptr, nullptr));
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule* module)
{
    // Inside the file manager's process: the module's own error lines are reported, the file manager's
    // crashes are not (no crash handler, no simulate-crash request).
    ProcessCrashReporting::start(ProcessCrashReporting::Program::fileManagerModule);
    setUpLogging();
    orvane_finder_sync_provider_register(module);
    DKLogDebug("Finder sync extension launched.", nullptr);
}

G_MODULE_EXPORT void nautilus_module_list_types(const GType** types, int* count)
{
    static GType list[1];
    list[0] = orvane_finder_sync_provider_get_type();
    *types = list;
    *count = 1;
}

G_MODULE_EXPORT void nautilus_module_shutdown(void)
{
    DKLogger::sharedInstance()->flush();
}
}
