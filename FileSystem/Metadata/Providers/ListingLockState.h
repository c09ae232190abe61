// Hands the lock state that a folder's listing tells for each of its files to the locking engine's cache,
// so that the lock state of the folder's files comes from that one listing: a walk of a listed folder (a
// stat of each file, whose permission bits show another user's lock) then finds every file's state
// cached and asks the service nothing per file.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileSystem/Metadata/Providers/ListingDataProviderDelegate.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. Until setHooks() is called, lock states are dropped.
class ListingLockState final : public ListingDataProviderDelegate {
public:
    struct Owner {
        std::string id;
        std::string firstName;
        std::string lastName;
        std::string email;
    };
    struct Collaboration {
        std::string appId;
        std::vector<std::string> integrationIds;
    };
    struct Hooks {
        std::function<bool(const std::string& path)> isLockingEnabledForPath;  // empty: never
        std::function<void(const std::string& path, const Owner& owner, const std::optional<Collaboration>& collaboration)>
            markLocked;
        std::function<void(const std::string& path)> markUnlocked;
    };

    // The locking engine is made after the listing provider: its hooks come later.
    void setHooks(Hooks hooks);

    // A listed file with "locked": true is locked by the owner of "lock_info" ("owner_id" as text,
    // "first_name", "last_name", "email"; "collaboration" with "appId" and "integrationIds" when co-edited);
    // any other value is unlocked. Nothing when locking does not apply to the path, nor for a lock without
    // an owner.
    void didDiscoverLockInfo(DKListingDataProvider& provider, const nlohmann::json& fileData, const std::string& path) override;
    void didLoseFiles(DKListingDataProvider&, const MetadataItemSet&) override {}
    void didLoseDirectories(DKListingDataProvider&, const MetadataItemSet&) override {}
    void didUpdateFiles(DKListingDataProvider&, const MetadataItemSet&, const std::string&) override {}

private:
    // Shared, not copied: a listing asks them once for each of its files.
    std::shared_ptr<const Hooks> hooks() const;

    mutable Mutex m_mutex;
    std::shared_ptr<const Hooks> m_hooks GUARDED_BY(m_mutex);
};
