// JSON files of the named stores.
#include "Components/SettingsStorage/OVStorage.h"

#include "Common/Logger/DKLogger.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

OVStorage::OVStorage(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_serialQueue(DispatchQueue::createSerial("com.orvane.storage.serialQueue"))
{
}

std::optional<nlohmann::json> OVStorage::load(const std::string& name, const Kind& kind)
{
    std::optional<nlohmann::json> result;
    bool undecodable = false;
    m_serialQueue->sync([&] {
        // The remembered object is tested against this caller's kind too; one of another kind is
        // passed over and the file is read instead.
        if (m_lastLoadedObject && kind(*m_lastLoadedObject)) {
            result = m_lastLoadedObject;
            return;
        }
        std::filesystem::path path = m_folder / (name + ".json");
        if (!ApplicationSupportPaths::itemExists(path))
            return;
        auto bytes = readWholeFile(path);
        if (!bytes)
            return;
        // The false argument turns parse exceptions off, so malformed text comes back as a
        // discarded value, which is tested before kind sees it.
        auto decoded = nlohmann::json::parse(*bytes, nullptr, false);
        if (decoded.is_discarded() || !kind(decoded)) {
            // Only a flag is set here; the log line is written after the block, when the queue is
            // free again.
            undecodable = true;
            return;
        }
        m_lastLoadedObject = decoded;
        result = std::move(decoded);
    });
    if (undecodable)
        DKLogError("Cannot decode application settings", nlohmann::json::object());
    return result;
}

bool OVStorage::save(const nlohmann::json& object, const std::string& name)
{
    bool saved = false;
    m_serialQueue->sync([&] {
        // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler
        // would throw out of the block.
        std::string bytes = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (writeFileAtomically(m_folder / (name + ".json"), bytes, 0600)) {
            // Set only after the write succeeded, so a failed save leaves later loads with the
            // earlier object.
            m_lastLoadedObject = object;
            saved = true;
        }
    });
    if (!saved)
        DKLogError("Cannot read application settings", nlohmann::json::object());
    return saved;
}
