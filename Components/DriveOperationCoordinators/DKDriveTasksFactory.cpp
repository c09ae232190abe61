// The daemon and unmount tasks.
#include "Components/DriveOperationCoordinators/DKDriveTasksFactory.h"

#include <cstdlib>
#include <filesystem>

#include "Common/LaunchContext/DKDriveLaunchArguments.h"

// Turns a drive and the configured callbacks into a program with its argument list, and starts
// nothing itself. The callbacks are called anew for each connect task, so a changed endpoint or
// language shows up in the next task built.
DKDriveTasksFactory::DKDriveTasksFactory(Configuration configuration) : m_configuration(std::move(configuration)) {}

std::string DKDriveTasksFactory::daemonProgram() const
{
    if (m_configuration.daemonProgram)
        return *m_configuration.daemonProgram;
    // A variable that is set but empty counts as not set.
    if (const char* program = std::getenv(kProgramEnvironmentVariable); program && *program)
        return program;
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // The bare name has no slash, so DaemonProcess::launch looks it up on PATH.
    if (error)
        return kDaemonProgramName;
    return (executable.parent_path() / kDaemonProgramName).string();
}

DriveTask DKDriveTasksFactory::connectTask(const Drive& drive) const
{
    auto value = [](const std::function<std::optional<std::string>()>& get) {
        // A missing callback and one that returns nothing both give an empty string, so the
        // argument keeps its place.
        return get ? get().value_or(std::string()) : std::string();
    };
    DKDriveLaunchArguments arguments{value(m_configuration.apiEndpoint), value(m_configuration.notificationsEndpoint),
                                     drive.driveID(), false};
    arguments.uiNotificationsEnabled = m_configuration.uiNotificationsEnabled && m_configuration.uiNotificationsEnabled();
    DriveTask task{daemonProgram(), arguments.arrayRepresentation()};
    if (m_configuration.languageCode) {
        // With the code "de" the pair added is "-AppleLanguages" "(de)"; an empty code adds
        // neither.
        if (auto code = m_configuration.languageCode(); code && !code->empty()) {
            task.arguments.push_back(DKDriveLaunchArguments::kLanguagesArgument);
            task.arguments.push_back("(" + *code + ")");
        }
    }
    return task;
}

DriveTask DKDriveTasksFactory::forceUnmountTask(const Drive& drive) const
{
    return {m_configuration.unmountProgram, {"-u", "-z", drive.mountPoint}};
}
