#include "Services/RemoteActionService/Action/DKRemoteActionStorage.h"

#include <algorithm>

#include "Common/DataStorage/DKKeyedArchiving.h"
#include "Common/Logger/Logger.h"
#include "Services/RemoteActionService/DKRemoteActionPayload.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
}

std::shared_ptr<DKRemoteActionStorage> DKRemoteActionStorage::storageWithStoragePath(
    std::filesystem::path storagePath, std::shared_ptr<DKRemoteActionFactory> factory,
    std::shared_ptr<DKKeyedArchivingProtocol> archiving)
{
    if (!archiving)
        archiving = std::make_shared<DKKeyedArchiving>();
    return std::make_shared<DKRemoteActionStorage>(std::move(storagePath), std::move(factory), std::move(archiving));
}

DKRemoteActionStorage::DKRemoteActionStorage(std::filesystem::path storagePath, std::shared_ptr<DKRemoteActionFactory> factory,
                                             std::shared_ptr<DKKeyedArchivingProtocol> archiving)
    : m_storagePath(std::move(storagePath)), m_factory(std::move(factory)), m_archiving(std::move(archiving))
{
}

bool DKRemoteActionStorage::storeAction(const std::shared_ptr<DKRemoteAction>& action)
{
    RecursiveMutexLock lock(m_mutex);
    m_actions.push_back(action);
    return storeActionsLocked();
}

bool DKRemoteActionStorage::removeAction(const std::shared_ptr<DKRemoteAction>& action)
{
    RecursiveMutexLock lock(m_mutex);
    auto found = std::find(m_actions.begin(), m_actions.end(), action);
    if (found == m_actions.end())
        return false;
    m_actions.erase(found);
    (void)storeActionsLocked();
    return true;
}

std::vector<std::shared_ptr<DKRemoteAction>> DKRemoteActionStorage::storedActions() const
{
    RecursiveMutexLock lock(m_mutex);
    return m_actions;
}

bool DKRemoteActionStorage::storeActions()
{
    RecursiveMutexLock lock(m_mutex);
    return storeActionsLocked();
}

bool DKRemoteActionStorage::storeActionsLocked()
{
    KeyedArchiveValue::Array entries;
    std::optional<Error> failure;
    for (const auto& action : m_actions) {
        auto value = KeyedArchiveValue::fromJson(action->details().originalPayload);
        if (!value) {
            failure = value.error();
            break;
        }
        entries.push_back(std::move(*value));
    }
    if (!failure && m_keepUnreadableFile)
        failure = Error::make("com.orvane.remote.action.storage", -1, "The unreadable actions file could not be kept aside");
    if (!failure) {
        if (auto written = m_archiving->archiveRootObject(KeyedArchiveValue(std::move(entries)), m_storagePath); !written)
            failure = written.error();
    }
    if (!failure)
        return true;
    nlohmann::json last = m_actions.empty() ? nlohmann::json::object() : m_actions.back()->details().originalPayload;
    logger()->error("Cannot save remote actions.", {{"last_payload", last}, {"error", failure->message}});
    return false;
}

void DKRemoteActionStorage::loadStoredActions()
{
    RecursiveMutexLock lock(m_mutex);
    std::error_code ignored;
    if (!std::filesystem::exists(m_storagePath, ignored))
        return;
    auto root = m_archiving->unarchiveObjectWithFile(m_storagePath, KeyedArchiveClasses{});
    const KeyedArchiveValue::Array* entries = root ? root->arrayValue() : nullptr;
    if (root && root->isNull())
        return;
    if (!entries) {
        // Kept aside for a person to look at; the next write starts a fresh file.
        auto aside = m_storagePath;
        aside += kUnreadableSuffix;
        std::error_code moved;
        std::filesystem::rename(m_storagePath, aside, moved);
        m_keepUnreadableFile = static_cast<bool>(moved);
        logger()->error("Cannot read remote actions", {{"path", m_storagePath.string()},
                                                       {"error", root ? "not a list" : root.error().message}});
        return;
    }
    for (const auto& stored : *entries) {
        auto entry = stored.toJson();
        if (!entry) {
            logger()->error("Skipping stored remote action", {{"error", entry.error().message}});
            continue;
        }
        if (auto checked = DKRemoteActionPayload::checkEntry(*entry); !checked) {
            logger()->error("Skipping stored remote action", {{"error", checked.error().message}});
            continue;
        }
        auto drive = m_factory->driveFromPayload(*entry);
        if (!drive) {
            logger()->error("Cannot match drive for remote action", {{"payload", *entry}});
            continue;
        }
        if (auto action = m_factory->actionFromPayloadData(*entry, drive))
            m_actions.push_back(std::move(action));
    }
}
