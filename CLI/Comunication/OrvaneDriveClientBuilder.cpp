#include "CLI/Comunication/OrvaneDriveClientBuilder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "Common/IPC/LocalEndpoints.h"
#include "CLI/Executor/CLICommandError.h"
#include "CLI/Input/SecretArguments.h"
#include "CLI/Output/CLILoggerBackend.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Platform/FileSystem/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

std::optional<timespec> modificationDate(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info.st_mtim;
}

bool isLater(const timespec& a, const timespec& b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// The parsed object of one ports file, or the reader's error.
Expected<nlohmann::json> readConfiguration(const fs::path& path)
{
    auto bytes = readWholeFile(path);
    if (!bytes) {
        if (bytes.error().code == ENOENT)
            DKLogWarning("IPC configuration file does not exist", (nlohmann::json{{"path", path.string()}}));
        else
            DKLogError("Cannot read IPC configuration file", (nlohmann::json{{"path", path.string()},
                                                                             {"error", errorMessage(bytes.error())}}));
        return makeUnexpected(bytes.error());
    }
    auto content = nlohmann::json::parse(*bytes, nullptr, false);
    if (content.is_discarded()) {
        auto error = Error::make("NSCocoaErrorDomain", 3840, "The data couldn't be read because it isn't in the correct format.",
                                 {{"path", path.string()}});
        DKLogError("Cannot parse IPC configuration file", (nlohmann::json{{"path", path.string()}}));
        return makeUnexpected(error);
    }
    DKLogDebug("IPC configuration file loaded", (nlohmann::json{{"path", path.string()}}));
    return content;
}

std::string memberText(const nlohmann::json& content, const char* key)
{
    if (!content.is_object())
        return {};
    auto found = content.find(key);
    return found != content.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

void OrvaneDriveClientBuilder::setupLogger()
{
    auto backend = std::make_shared<CLILoggerBackend>();
    DKLogger::setGlobalLogLevel(DKLoggerLevelDebug);
    DKLogger::sharedInstance()->addBackend(backend);
    Logger::sharedLogger()->updateBackends({backend});
}

OrvaneDriveClientBuilder::OrvaneDriveClientBuilder(IPCLocations locations, std::vector<std::string> arguments)
    : m_locations(std::move(locations)), m_arguments(std::move(arguments))
{
}

std::vector<fs::path> OrvaneDriveClientBuilder::ipcConfigFilePaths() const
{
    fs::path applicationSupport = m_locations.applicationSupportFolder / kPortsFileName;
    fs::path finderExtension = m_locations.finderExtensionFolder / kPortsFileName;
    auto a = modificationDate(applicationSupport);
    auto b = modificationDate(finderExtension);
    if (a && b && isLater(*b, *a))
        return {finderExtension, applicationSupport};
    return {applicationSupport, finderExtension};
}

std::string OrvaneDriveClientBuilder::descriptionOfError(const Error& error)
{
    if (error.userInfo.is_object()) {
        auto underlying = error.userInfo.find("NSUnderlyingError");
        if (underlying != error.userInfo.end() && underlying->is_object())
            return error.localizedDescription() + " " + Error::fromJson(*underlying).localizedDescription();
    }
    return error.localizedDescription();
}

std::shared_ptr<OrvaneDriveClientProxy> OrvaneDriveClientBuilder::build() const
{
    auto paths = ipcConfigFilePaths();
    const char* homeVariable = std::getenv("HOME");
    const passwd* account = ::getpwuid(::getuid());
    nlohmann::json configPaths = nlohmann::json::array();
    for (const auto& path : paths)
        configPaths.push_back(path.string());
    DKLogInfo("CLI started", (nlohmann::json{{"arguments", SecretArguments::masked(m_arguments)},
                                             {"parent_pid", ::getppid()},
                                             {"uid", ::getuid()},
                                             {"home", account && account->pw_dir ? account->pw_dir : ""},
                                             {"HOME", homeVariable ? homeVariable : ""},
                                             {"ipc_config_paths", configPaths}}));

    std::vector<std::string> issues;
    std::string api;
    std::string notifications;
    bool loaded = false;
    for (const auto& path : paths) {
        auto content = readConfiguration(path);
        api = content ? memberText(*content, "api") : std::string();
        notifications = content ? memberText(*content, "notifications") : std::string();
        std::string issue;
        if (!content)
            issue = descriptionOfError(content.error());
        else if (api.empty() || notifications.empty())
            issue = "missing endpoints";
        else if (!LocalEndpoints::isLocal(api, m_locations.runtimeFolder) ||
                 !LocalEndpoints::isLocal(notifications, m_locations.runtimeFolder))
            issue = "endpoints that are not this system's local endpoints (ipc:// in " +
                    m_locations.runtimeFolder.string() + ", or tcp://127.0.0.1:<port>)";
        if (issue.empty()) {
            DKLogInfo("Loaded IPC configuration", (nlohmann::json{{"ipc_config_path", path.string()},
                                                                  {"configuration", *content}}));
            issues.clear();
            loaded = true;
            break;
        }
        issues.push_back(path.string() + " (" + issue + ")");
        DKLogError("Cannot load IPC configuration",
                   (nlohmann::json{{"ipc_config_path", path.string()},
                                   {"issue", issue},
                                   {"configuration", content ? *content : nlohmann::json("<nil>")}}));
    }
    // Endpoints that were refused are never handed to the client: the first command then reports the
    // configuration issue instead of calling them.
    if (!loaded) {
        if (!LocalEndpoints::isLocal(api, m_locations.runtimeFolder))
            api.clear();
        if (!LocalEndpoints::isLocal(notifications, m_locations.runtimeFolder))
            notifications.clear();
    }
    auto configuration =
        DKIPCTransportConfiguration::configuration(api, notifications, DKIPCTransportConfiguration::client);
    configuration.receiveTimeout = kCallTimeout;
    auto proxy = OrvaneDriveClientProxy::clientWithTransportConfiguration(configuration);
    if (!issues.empty()) {
        std::string joined;
        for (size_t i = 0; i < issues.size(); ++i)
            joined += (i > 0 ? "; " : "") + issues[i];
        proxy->setConfigurationIssue(joined);
    }
    return proxy;
}
