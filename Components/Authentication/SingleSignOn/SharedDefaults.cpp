// File-backed shared defaults with in-process change observation.
#include "Components/Authentication/SingleSignOn/SharedDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "Common/WorkingDirectory/ApplicationSupportFolder.h"

namespace {
constexpr const char* kErrorDomain = "com.orvane.login.sharedDefaults";

struct Registration {
    std::string key;
    SharedDefaults::Observer observer;
};

// Process-wide: the observers of each file, and one lock that orders writes to every file. Lock order:
// only g_mutex.
std::mutex g_mutex;
std::map<std::string, std::vector<std::weak_ptr<Registration>>> g_observers;

nlohmann::json readLocked(const std::filesystem::path& file)
{
    std::ifstream stream(file);
    if (!stream)
        return nlohmann::json::object();
    auto json = nlohmann::json::parse(stream, nullptr, /*allow_exceptions=*/false);
    return json.is_object() ? json : nlohmann::json::object();
}

Status writeLocked(const std::filesystem::path& file, const nlohmann::json& json)
{
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return makeUnexpected(Error::make(kErrorDomain, errno, "Cannot write " + temporary.string()));
    ::fchmod(fd, 0600);
    std::string text = json.dump();
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            ::close(fd);
            return makeUnexpected(Error::make(kErrorDomain, errno, "Cannot write " + temporary.string()));
        }
        written += static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (::rename(temporary.c_str(), file.c_str()) != 0)
        return makeUnexpected(Error::make(kErrorDomain, errno, "Cannot replace " + file.string()));
    return {};
}
}  // namespace

std::expected<std::shared_ptr<SharedDefaults>, Error> SharedDefaults::open(const std::filesystem::path& folder,
                                                                            const std::string& suite)
{
    if (!ApplicationSupportFolder::isPlainComponent(suite))
        return makeUnexpected(Error::make(kErrorDomain, 1, "Not a suite name"));
    TRY(ApplicationSupportFolder::createDirectories(folder));
    return std::make_shared<SharedDefaults>(folder / (suite + ".json"));
}

SharedDefaults::SharedDefaults(std::filesystem::path file) : m_file(std::move(file)) {}

std::optional<nlohmann::json> SharedDefaults::value(const std::string& key) const
{
    std::lock_guard lock(g_mutex);
    nlohmann::json json = readLocked(m_file);
    auto found = json.find(key);
    if (found == json.end())
        return std::nullopt;
    return *found;
}

Status SharedDefaults::setValue(const std::string& key, std::optional<nlohmann::json> value)
{
    std::vector<std::shared_ptr<Registration>> toCall;
    {
        std::lock_guard lock(g_mutex);
        nlohmann::json json = readLocked(m_file);
        if (value)
            json[key] = *value;
        else
            json.erase(key);
        TRY(writeLocked(m_file, json));
        auto& registrations = g_observers[m_file.string()];
        std::erase_if(registrations, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : registrations)
            if (auto registration = weak.lock(); registration && registration->key == key)
                toCall.push_back(registration);
    }
    for (const auto& registration : toCall)
        registration->observer(value);
    return {};
}

SharedDefaults::Observation SharedDefaults::observe(const std::string& key, Observer observer)
{
    auto registration = std::make_shared<Registration>(Registration{key, std::move(observer)});
    std::lock_guard lock(g_mutex);
    g_observers[m_file.string()].push_back(registration);
    return registration;
}
