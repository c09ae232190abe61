// The application's end: the termination the platform asks for, a restart, a power-off, and the order in
// which the windows, the sync engine and the services go before the process ends. The start-up sequence
// is in AppDelegate.cpp.
#include "App/AppDelegate.h"

#include <chrono>
#include <functional>

#include "App/AppServicesRelease.h"
#include "App/QuitConfirmationDisplay.h"
#include "App/StatusBar/AppUserInterface.h"
#include "App/System/DKSystemPowerNotificationManager.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Components/DriveOperationCoordinators/DKApplicationLifecycleHandler.h"
#include "Components/OpenFileManager/OpenFileManager.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/InterfaceAvailabilityReporter.h"
#include "Services/AnalyticsService/OVAnalyticsServiceFactory.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/UIActionService/DKUIActionService.h"

namespace {

std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

// What the end after the display's loss keeps, between the analytics' last send and the time the process
// is ended anyway, for the steps that follow it: storing the unsent events, the rest of the sync engine's
// end, the services' release and the exit.
constexpr auto kEndAfterLastSend = std::chrono::milliseconds(1500);

}  // namespace

void AppDelegate::applicationWillRestart()
{
    logger()->info("Application will restart.");
    m_restart.requestRestart();
}

TerminateReply AppDelegate::applicationShouldTerminate()
{
    m_restart.terminationStarted();
    std::shared_ptr<DKApplicationLifecycleHandler> lifecycleHandler;
    {
        std::lock_guard lock(m_mutex);
        lifecycleHandler = m_applicationLifecycleHandler;
    }
    if (lifecycleHandler && m_application) {
        // The handler asks first when drives are mounted, unless nobody can answer (a power-off, a
        // termination signal, the end of the session); it answers the termination once the drives are off.
        logger()->info("Application is terminating. Unmounting drives.");
        const bool unattended = m_systemWillPowerOff || m_unattendedTermination;
        if (unattended)
            endQuestionsForQuit();  // no confirmation is asked: the unmount starts now
        lifecycleHandler->quitApplication(unattended);
        return TerminateReply::later;
    }
    logger()->info("Application is terminating immediately.");
    return TerminateReply::now;
}

void AppDelegate::applicationWillTerminateUnattended()
{
    m_unattendedTermination = true;
    confirmPendingQuit();
}

void AppDelegate::applicationLostItsDisplay(std::chrono::steady_clock::time_point processEndsBy)
{
    std::lock_guard lock(m_mutex);
    m_processEndsBy = processEndsBy;
}

std::chrono::steady_clock::time_point AppDelegate::lastSendEndsBy() const
{
    std::lock_guard lock(m_mutex);
    if (!m_processEndsBy)
        return std::chrono::steady_clock::time_point::max();
    return *m_processEndsBy - kEndAfterLastSend;
}

void AppDelegate::systemWillPowerOff()
{
    m_systemWillPowerOff = true;
    confirmPendingQuit();
}

void AppDelegate::endQuestionsForQuit()
{
    std::shared_ptr<DKUIActionService> service;
    {
        std::lock_guard lock(m_mutex);
        service = m_uiActionService;
    }
    if (service)
        service->endQuestions();
}

void AppDelegate::confirmPendingQuit()
{
    // A quit confirmation the user left open is taken as given: nobody is left to answer it.
    if (m_quitConfirmation)
        m_quitConfirmation->confirmPending();
}

void AppDelegate::applicationWillTerminate()
{
    logger()->info("Application will terminate.");
    endQuestionsForQuit();  // a quit without drives to unmount asked no confirmation
    // Each step of the end says how long it took, so that the time between this line and the process's
    // end is accounted for.
    const auto started = std::chrono::steady_clock::now();
    auto timed = [](const char* step, const std::function<void()>& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        logger()->info("Application end step done", {{"step", step}, {"milliseconds", elapsed.count()}});
    };
    // Office documents open in the office program while the application is not running.
    std::shared_ptr<OpenFileManager> openFileManager;
    {
        std::lock_guard lock(m_mutex);
        openFileManager = m_openFileManager;
    }
    if (openFileManager)
        timed("office applications", [&] { openFileManager->unregisterApplicationsIfEnabled(); });
    timed("windows", [this] { closeWindows(); });
    // Without the lifecycle handler (a termination early in the launch) nothing stopped analytics yet:
    // what can be sent is sent, the rest stored for the next start.
    bool lifecycleHandled = false;
    {
        std::lock_guard lock(m_mutex);
        lifecycleHandled = m_applicationLifecycleHandler != nullptr;
    }
    if (!lifecycleHandled)
        timed("analytics", [this] { Analytics::sharedInstance().stop(lastSendEndsBy()); });
    // Power events are no longer watched; the sync engine ends, not to be started again.
    if (m_powerNotificator)
        m_powerNotificator->unsubscribe();
    timed("sync engine", [this] { stopSyncEngine(); });
    m_connectionObservationToken.reset();
    m_interfaceAvailabilityReporter.reset();
    timed("services", [this] { releaseServices(); });
    m_restart.relaunchIfRequested();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    logger()->info("Application end done; the process exits", {{"milliseconds", elapsed.count()}});
    logger()->flush();
    DKLogger::sharedInstance()->flush();
}

void AppDelegate::closeWindows()
{
    // An alert still open (the quit alert a signal overtook) would hold the end of the loop: Qt ends it
    // only once every window may close, and an alert without a cancel role refuses.
    if (m_userInterface)
        if (auto alerts = m_userInterface->alertDisplay())
            alerts->dismissCurrent();
    m_userInterface.reset();  // the windows go before the Qt application
}

void AppDelegate::releaseServices()
{
    AppServicesRelease::Services services;
    {
        std::lock_guard lock(m_mutex);
        m_terminating = true;
        services.lifecycleHandler = std::move(m_applicationLifecycleHandler);
        services.commandLineService = std::move(m_commandLineService);
        services.urlEventsCallsDelegate = std::move(m_urlEventsCallsDelegate);
        services.urlEventsListener = std::move(m_urlEventsListener);
        services.loginSessionsSupervisor = std::move(m_loginSessionsSupervisor);
        services.driveRemover = std::move(m_driveRemover);
        services.driveConnector = std::move(m_driveConnector);
        services.fileSystemStatusDelegate = std::move(m_fileSystemStatusDelegate);
        services.drivesService = std::move(m_drivesService);
        services.serverCallsDispatcher = std::move(m_serverCallsDispatcher);
        services.defaultCallsDelegate = std::move(m_defaultCallsDelegate);
        m_uiActionService.reset();  // the server's dispatcher keeps it until the release
        services.orvaneDriveServer = std::move(m_orvaneDriveServer);
        services.ipcConfiguration = m_ipcConfiguration;
    }
    AppServicesRelease::release(std::move(services));
}

void AppDelegate::stopSyncEngine()
{
    std::shared_ptr<DKDesktopSyncManager> manager;
    {
        std::lock_guard lock(m_mutex);
        manager = m_desktopSyncManager;
    }
    if (!manager)
        return;
    manager->shutDown();
    std::lock_guard lock(m_mutex);
    m_desktopSyncManager.reset();
}
