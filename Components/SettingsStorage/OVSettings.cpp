// The application settings file and its shared store.
#include "Components/SettingsStorage/OVSettings.h"

#include "Common/Logger/DKLogger.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {
// Used for both writing and reading, so renaming it would make values in existing files
// unreadable.
constexpr const char* kVersionMember = "previousApplicationVersion";
}

// The storage is not owned and must outlive the settings. Null selects the shared storage, which
// is looked up only when storing.
OVSettings::OVSettings(OVSettingsStorage* storage) : m_storage(storage) {}

std::optional<std::string> OVSettings::previousApplicationVersion() const
{
    MutexLock lock(m_mutex);
    return m_previousApplicationVersion;
}

// The inner block releases the mutex before store(), because storing calls toJson() on the
// storage's queue, which takes the same mutex. Holding it across that synchronous call would
// deadlock.
void OVSettings::setPreviousApplicationVersion(std::optional<std::string> version)
{
    {
        MutexLock lock(m_mutex);
        m_previousApplicationVersion = std::move(version);
    }
    store();
}

void OVSettings::store()
{
    OVSettingsStorage& storage = m_storage ? *m_storage : OVSettingsStorage::sharedInstance();
    std::shared_ptr<OVSettings> self = weak_from_this().lock();
    if (!self) {
        // Settings not owned by a shared pointer: the storage remembers a copy.
        self = std::make_shared<OVSettings>(m_storage);
        // Read through the locking getter before the copy is locked, so the two mutexes are never
        // held together.
        auto version = previousApplicationVersion();
        MutexLock lock(self->m_mutex);
        self->m_previousApplicationVersion = std::move(version);
    }
    storage.store(self);
}

nlohmann::json OVSettings::toJson() const
{
    nlohmann::json json = nlohmann::json::object();
    // An unset version leaves the member out, giving {}, which reads back as unset.
    if (auto version = previousApplicationVersion())
        json[kVersionMember] = *version;
    return json;
}

// The flag separates an unset version from a malformed document: {} and a null member give no
// version with valid true, while an array or a numeric version gives no version with valid false.
std::optional<std::string> OVSettings::versionFromJson(const nlohmann::json& json, bool& valid)
{
    valid = json.is_object();
    if (!valid)
        return std::nullopt;
    auto found = json.find(kVersionMember);
    if (found == json.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string()) {
        valid = false;
        return std::nullopt;
    }
    return found->get<std::string>();
}

OVSettingsStorage& OVSettingsStorage::sharedInstance()
{
    static OVSettingsStorage storage = [] {
        std::filesystem::path support = ApplicationSupportPaths::supportFolder().value_or(std::filesystem::path());
        return OVSettingsStorage(support / "data" / kFileName);
    }();
    return storage;
}

OVSettingsStorage::OVSettingsStorage(std::filesystem::path settingsURL)
    : m_settingsURL(std::move(settingsURL)), m_serialQueue(DispatchQueue::createSerial("com.orvane.settings.storage"))
{
    (void)ApplicationSupportPaths::createDirectories(m_settingsURL.parent_path());
}

// Returns the remembered settings if there are any, otherwise reads the file. A missing,
// unreadable or undecodable file gives empty settings that are not remembered, so the next load
// tries the file again. The result is never null.
std::shared_ptr<OVSettings> OVSettingsStorage::load()
{
    std::shared_ptr<OVSettings> result;
    bool undecodable = false;
    m_serialQueue->sync([&] {
        if (m_lastLoadedSettings) {
            result = m_lastLoadedSettings;
            return;
        }
        result = std::make_shared<OVSettings>(this);
        if (!ApplicationSupportPaths::itemExists(m_settingsURL))
            return;
        auto bytes = readWholeFile(m_settingsURL);
        if (!bytes)
            return;
        bool valid = false;
        // Parsing without exceptions: bad JSON comes back as a discarded value, and valid then
        // stays false because versionFromJson is not called.
        auto json = nlohmann::json::parse(*bytes, nullptr, false);
        auto version = json.is_discarded() ? std::nullopt : OVSettings::versionFromJson(json, valid);
        if (!valid) {
            undecodable = true;
            return;
        }
        auto loaded = std::make_shared<OVSettings>(this);
        {
            MutexLock lock(loaded->m_mutex);
            loaded->m_previousApplicationVersion = std::move(version);
        }
        m_lastLoadedSettings = loaded;
        result = std::move(loaded);
    });
    // Logged after the queue block has finished, so the log call doesn't hold up other loads and
    // stores.
    if (undecodable)
        DKLogError("Cannot decode application settings", nlohmann::json::object());
    return result;
}

// Blocks until the write has been tried. It must not be called from the storage's own serial
// queue, where the synchronous call would wait for itself.
void OVSettingsStorage::store(const std::shared_ptr<OVSettings>& settings)
{
    if (!settings)
        return;
    bool saved = false;
    m_serialQueue->sync([&] {
        // The JSON is made on the queue, so it holds the value current at writing time, and mode
        // 0600 limits the file to its owner. The settings are remembered only after a successful
        // write; after a failure, load() keeps returning what was remembered before.
        if (writeFileAtomically(m_settingsURL, settings->toJson().dump(), 0600)) {
            m_lastLoadedSettings = settings;
            saved = true;
        }
    });
    if (!saved)
        DKLogError("Cannot read application settings", nlohmann::json::object());
}
