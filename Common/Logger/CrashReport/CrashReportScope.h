// What the crash reporter attaches to every event of the process: the user, named contexts and tags.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

struct CrashReportScope {
    nlohmann::json user;                                 // null, or {"id", "username", "data"}
    nlohmann::json contexts = nlohmann::json::object();  // name -> dictionary
    std::map<std::string, std::string> tags;

    void setUser(nlohmann::json value) { user = std::move(value); }
    void setContext(const std::string& name, nlohmann::json value) { contexts[name] = std::move(value); }
    void setTag(const std::string& key, const std::string& value) { tags[key] = value; }

    nlohmann::json toJson() const { return {{"user", user}, {"contexts", contexts}, {"tags", tags}}; }
};
