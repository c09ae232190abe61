// A small shared key-value suite kept as a JSON file private to the user (0600), standing in for the
// platform's shared defaults suites: the URL-scheme handler and the sessions supervisor each open the
// same file and see each other's writes. Observers of a key are told of every change made through any
// SharedDefaults of the same file in this process.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Thread-safe: all methods. Observers are called on the writer's thread, outside every lock.
class SharedDefaults {
public:
    using Observer = std::function<void(const std::optional<nlohmann::json>& value)>;
    // Keeps an observation alive; dropping it ends the observation.
    using Observation = std::shared_ptr<void>;

    // The suite's file: <folder>/<suite>.json (the folder is created 0700 when missing).
    static std::expected<std::shared_ptr<SharedDefaults>, Error> open(const std::filesystem::path& folder,
                                                                       const std::string& suite);
    explicit SharedDefaults(std::filesystem::path file);

    std::optional<nlohmann::json> value(const std::string& key) const;
    // Writes the value (nothing: removes the key); the file is replaced atomically and stays 0600.
    Status setValue(const std::string& key, std::optional<nlohmann::json> value);
    // New values only: the observer is called after each change of the key.
    Observation observe(const std::string& key, Observer observer);

    const std::filesystem::path& file() const { return m_file; }

private:
    // Set once in the constructor.
    const std::filesystem::path m_file;
};
