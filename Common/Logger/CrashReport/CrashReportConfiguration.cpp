/*
 * Converts the configuration to a JSON dictionary and back, and reduces its accounts to one sample
 * rate. Reading is all or nothing: a missing key or one malformed account entry refuses the whole
 * dictionary. Both directions spell the same key names, so a renamed key has to change in both.
 */
#include "Common/Logger/CrashReport/CrashReportConfiguration.h"

#include <algorithm>

using nlohmann::json;

double CrashReportConfiguration::minimumSampleRate() const
{
    if (accounts.empty())
        return 1;
    // Rates 0.5, 0.1 and 1 give 0.1; one account at 0 brings the result to 0.
    double minimum = accounts.front().sampleRate;
    for (auto& account : accounts)
        minimum = std::min(minimum, account.sampleRate);
    return minimum;
}

json CrashReportConfiguration::toDictionary() const
{
    // Created as an array so that zero accounts are written as [] and not null, which
    // fromDictionary would refuse.
    json list = json::array();
    for (auto& account : accounts)
        list.push_back({{"username", account.username}, {"domain", account.domain}, {"sampleRate", account.sampleRate}});
    return {{"deviceID", deviceID}, {"accounts", list}, {"gitRevision", gitRevision}};
}

std::optional<CrashReportConfiguration> CrashReportConfiguration::fromDictionary(const json& dictionary)
{
    if (!dictionary.is_object())
        return std::nullopt;
    // Null for a missing or non-string value; otherwise a pointer into the dictionary.
    auto text = [&](const json& object, const char* key) -> const json* {
        auto it = object.find(key);
        return it != object.end() && it->is_string() ? &*it : nullptr;
    };
    auto* deviceID = text(dictionary, "deviceID");
    auto* gitRevision = text(dictionary, "gitRevision");
    auto accounts = dictionary.find("accounts");
    if (!deviceID || !gitRevision || accounts == dictionary.end() || !accounts->is_array())
        return std::nullopt;
    CrashReportConfiguration configuration{deviceID->get<std::string>(), {}, gitRevision->get<std::string>()};
    for (auto& entry : *accounts) {
        if (!entry.is_object())
            return std::nullopt;
        auto* username = text(entry, "username");
        auto* domain = text(entry, "domain");
        auto rate = entry.find("sampleRate");
        if (!username || !domain || rate == entry.end() || !rate->is_number())
            return std::nullopt;
        configuration.accounts.push_back({username->get<std::string>(), domain->get<std::string>(), rate->get<double>()});
    }
    return configuration;
}
