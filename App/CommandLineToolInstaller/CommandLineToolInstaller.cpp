#include "App/CommandLineToolInstaller/CommandLineToolInstaller.h"

#include <cstdlib>

#include "Common/Installation/ProgramLocations.h"
#include "Common/Logger/DKLogger.h"
#include "Platform/Paths/HomeFolder.h"

namespace fs = std::filesystem;

CommandLineToolInstaller::CommandLineToolInstaller(std::optional<fs::path> destination,
                                                   std::optional<fs::path> executablePath)
    : m_commandLineToolDestination(destination ? *destination : defaultDestination())
    , m_executablePath(std::move(executablePath))
{
    if (!m_executablePath) {
        std::error_code error;
        fs::path self = fs::read_symlink("/proc/self/exe", error);
        if (!error && self.is_absolute())
            m_executablePath = self;
    }
}

fs::path CommandLineToolInstaller::defaultDestination()
{
    return HomeFolder::path() / ".local" / "bin";
}

std::optional<fs::path> CommandLineToolInstaller::targetPath() const
{
    if (!m_executablePath || m_executablePath->empty())
        return std::nullopt;
    return ProgramLocations::of(InstalledProgram::commandLineTool, InstalledProgram::application, *m_executablePath);
}

void CommandLineToolInstaller::installCommandLineTool() const
{
    const fs::path link = linkPath();
    std::error_code error;
    // Follows a link to its target: a dangling link counts as nothing, and creating over it fails below.
    if (fs::exists(link, error)) {
        DKLogInfo("Command Line Tools Already Installed", nlohmann::json::object());
        return;
    }
    DKLogInfo("Installing Command Line Tools", nlohmann::json::object());
    auto target = targetPath();
    if (!target) {
        DKLogError("Installing Command Line Tools failed. Unable to locate proper target.", nlohmann::json::object());
        return;
    }
    error.clear();
    fs::create_directories(m_commandLineToolDestination, error);
    if (!error)
        fs::create_symlink(*target, link, error);
    if (error) {
        DKLogError("Installiing Command Line Tools failed", (nlohmann::json{{"error", error.message()}}));
        return;
    }
    DKLogInfo("Command Line Tools Installed", nlohmann::json::object());
}
