#include "FinderExtension/Connection/DKDataConnectorIPCConfigurationFile.h"

#include <sys/stat.h>

#include <cstring>

#include "Common/IPC/LocalEndpoints.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Platform/FileSystem/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

bool isLater(const timespec& a, const timespec& b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

}  // namespace

DKDataConnectorIPCConfigurationFile::DKDataConnectorIPCConfigurationFile(fs::path path, fs::path runtimeFolder)
    : m_path(std::move(path)), m_runtimeFolder(std::move(runtimeFolder))
{
}

bool DKDataConnectorIPCConfigurationFile::exists() const
{
    std::error_code error;
    return fs::exists(m_path, error);
}

std::optional<timespec> DKDataConnectorIPCConfigurationFile::currentModificationDate() const
{
    struct stat info {};
    if (::stat(m_path.c_str(), &info) != 0) {
        DKLogError("Cannot load IPC configuration file attributes", (nlohmann::json{{"error", std::strerror(errno)}}));
        return std::nullopt;
    }
    return info.st_mtim;
}

bool DKDataConnectorIPCConfigurationFile::wasModified() const
{
    if (!m_modificationDate)
        return true;
    auto current = currentModificationDate();
    return current && isLater(*current, *m_modificationDate);
}

std::optional<nlohmann::json> DKDataConnectorIPCConfigurationFile::content()
{
    if (!exists()) {
        DKLogWarning("IPC configuration file does not exist", (nlohmann::json{{"config_path", m_path.string()}}));
        return std::nullopt;
    }
    auto date = currentModificationDate();
    auto bytes = readWholeFile(m_path);
    if (!bytes) {
        DKLogError("Error while reading IPC config", (nlohmann::json{{"error", errorMessage(bytes.error())}}));
        return std::nullopt;
    }
    auto parsed = nlohmann::json::parse(*bytes, nullptr, false);
    std::optional<nlohmann::json> result;
    if (parsed.is_discarded())
        DKLogError("Error while decoding IPC configuration from file",
                   (nlohmann::json{{"error", "The data couldn't be read because it isn't in the correct format."},
                                   {"config_path", m_path.string()}}));
    else
        result = std::move(parsed);
    if (date)
        m_modificationDate = date;
    DKLogDebug("Loaded fresh IPC configuration",
               (nlohmann::json{{"configuration", result ? *result : nlohmann::json::object()}}));
    return result;
}

bool DKDataConnectorIPCConfigurationFile::isLocalEndpoint(const std::string& endpoint, const fs::path& runtimeFolder)
{
    return LocalEndpoints::isLocal(endpoint, runtimeFolder);
}
