// One hit of a search as the service sends it: the item's cloud path, its modification time, its entry
// id, its kind and its author. Optional and lenient fields never make a page fail; "path" and
// "lastModifiedTimestamp" (milliseconds since 1970) are required.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

struct SearchResult {
    enum class Kind { file, folder };
    struct Owner {
        std::string firstName;
        std::string lastName;
        friend bool operator==(const Owner&, const Owner&) = default;
    };

    std::string path;
    std::chrono::system_clock::time_point lastModified;
    std::optional<std::string> entryId;
    Kind kind = Kind::file;
    std::optional<Owner> owner;

    static constexpr const char* kErrorDomain = "com.orvane.search.decoding";
    // Fails (kErrorDomain, code 1) when "path" or "lastModifiedTimestamp" is missing or of another kind.
    static Expected<SearchResult> decode(const nlohmann::json& json);
    nlohmann::json encode() const;
    // The last path component: the item's name.
    std::string name() const;

    friend bool operator==(const SearchResult&, const SearchResult&) = default;
};
