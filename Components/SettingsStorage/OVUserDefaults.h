// A named map from text to text kept in its own JSON file in the "data" folder ("com.orvane.<name>.json"),
// with a small user-defaults-like interface. Read once at creation; every change writes the whole map
// before it returns.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Components/SettingsStorage/OVStorage.h"
#include "Platform/Dispatch/Mutex.h"

class UserDefaults;

// Thread-safe: all methods (m_mutex guards the map and orders the writes, so the file always holds the
// map of the last change; the storage's queue is entered under it and calls nothing back).
class OVUserDefaults {
public:
    // The store "com.orvane.<name>" in `folder` (the "data" folder of the working directory when empty;
    // created when missing).
    explicit OVUserDefaults(const std::string& name, std::filesystem::path folder = {});

    std::optional<std::string> objectForKey(const std::string& key) const;
    // Both change the map and write it whole; they answer whether the file was written (a failed write is
    // logged, and the change then lives only in memory).
    bool setWithObject(const std::string& value, const std::string& key);
    // Writes the map also when the key was not there.
    bool removeObjectForKey(const std::string& key);

    const std::string& suitename() const { return m_suitename; }

private:
    // Set once in the constructor.
    const std::string m_suitename;
    const std::unique_ptr<OVStorage> m_store;
    mutable Mutex m_mutex;
    std::map<std::string, std::string> m_object GUARDED_BY(m_mutex);
};

// The Finder sidebar favourite items of mounted drives: mount-point path -> item identifier (decimal).
class OVFavouriteItemsIds {
public:
    OVFavouriteItemsIds() = delete;
    // Earlier versions kept the ids in the user-defaults suite of this name.
    static constexpr const char* kEarlierSuiteName = "com.orvane.favourite.items.id";

    // A new store named "favourite.items.id" each call, each with its own fresh read of the file.
    static std::unique_ptr<OVUserDefaults> userDefaults(std::filesystem::path folder = {});

    // Carries the ids of the earlier suite into `store`, so that the shortcuts made before can still be
    // taken away: each id the store has none for is written to it, and is removed from the suite only once
    // the store's file holds it; an id the store already has wins, and the suite's entry just goes. An id
    // that cannot be written stays in the suite for the next try. Entries that are not texts are left.
    static void moveIdsFromSuite(UserDefaults& suite, OVUserDefaults& store);
};
