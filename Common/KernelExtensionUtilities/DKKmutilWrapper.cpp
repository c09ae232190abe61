/*
 * Builds the list of installed kernel extensions from the module dependency file of the running
 * kernel. The constructor asks the system for the kernel release, uses it both to find the default
 * folder and as the version of each record, and passes the file's text to processModulesDep. A
 * file that cannot be read counts as empty text and leaves the list empty. processRawCommandOutput
 * is a separate static reader for JSON listings that yields the same record type.
 */
#include "Common/KernelExtensionUtilities/DKKmutilWrapper.h"

#include <sstream>
#include <sys/utsname.h>

#include <nlohmann/json.hpp>

#include "Platform/FileSystem/AtomicFile.h"

namespace {

std::string kernelRelease()
{
    struct utsname names {};
    if (::uname(&names) != 0)
        return "";
    return names.release;
}

// "fuse.ko.xz" -> "fuse"
std::string moduleName(const std::string& fileName)
{
    auto position = fileName.find(".ko");
    return position == std::string::npos ? fileName : fileName.substr(0, position);
}

}  // namespace

DKKmutilWrapper::DKKmutilWrapper(std::shared_ptr<DKShellRunnerProtocol> shellRunner,
                                 std::optional<std::filesystem::path> modulesFolder)
    : m_shellRunner(std::move(shellRunner))
{
    const std::string release = kernelRelease();
    // A given folder replaces the whole default path, but the records still carry the running
    // kernel's release as their version.
    const std::filesystem::path folder = modulesFolder.value_or(std::filesystem::path("/lib/modules") / release);
    m_installedExtensions = processModulesDep(readWholeFile(folder / "modules.dep").value_or(""), folder, release);
}

std::vector<DKKextInstalledInfo> DKKmutilWrapper::processRawCommandOutput(const std::string& output)
{
    std::vector<DKKextInstalledInfo> list;
    // With exceptions switched off, invalid JSON yields a discarded value instead of throwing;
    // that value is not an array, so the check below covers it too.
    nlohmann::json root = nlohmann::json::parse(output, nullptr, false);
    if (!root.is_array())
        return list;
    for (const auto& element : root) {
        if (!element.is_object())
            continue;
        auto name = element.find("name");
        auto version = element.find("version");
        auto path = element.find("path");
        if (name == element.end() || version == element.end() || path == element.end() || !name->is_string() ||
            !version->is_string() || !path->is_string())
            continue;
        list.emplace_back(name->get<std::string>(), version->get<std::string>(), path->get<std::string>());
    }
    return list;
}

std::vector<DKKextInstalledInfo> DKKmutilWrapper::processModulesDep(const std::string& modulesDep,
                                                                    const std::filesystem::path& modulesFolder,
                                                                    const std::string& version)
{
    std::vector<DKKextInstalledInfo> list;
    std::istringstream lines(modulesDep);
    std::string line;
    while (std::getline(lines, line)) {
        auto colon = line.find(':');
        // A line without a colon, or with nothing before it, names no module file.
        if (colon == std::string::npos || colon == 0)
            continue;
        std::filesystem::path relative = line.substr(0, colon);
        // With the folder /lib/modules/6.1.0, "kernel/fs/fuse/fuse.ko.xz: ..." becomes the name
        // "fuse" and the location /lib/modules/6.1.0/kernel/fs/fuse/fuse.ko.xz. An entry that is
        // already absolute keeps its path.
        std::filesystem::path location = relative.is_absolute() ? relative : modulesFolder / relative;
        list.emplace_back(moduleName(relative.filename().string()), version, location.string());
    }
    return list;
}
