// The fake cloud's remote-management endpoints: the account's cloud configuration, the device-action
// list of a device and the confirmations of its actions. Reached from the dispatcher after the request
// was recorded, its fault applied and its authorization checked.
//   GET  /settings-zd (also under /v5)                              the configuration set for the account
//   GET  /rest/public/1.0/devicetracking/{device}/action             {"payload": [entries]} of the device
//   POST /rest/public/1.0/devicetracking/{device}/action/remotewipe/{action}  a wipe's {"wipeStatus"}
//   POST /rest/public/1.0/device/{device}/{action}                    the diagnostics' {"status"}
//   POST /email_to_support (also under /v5)                           the log-pull form
#include <regex>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

nlohmann::json FakeCloud::demoCloudConfiguration()
{
    // The eight keys a reply must carry, with cloud events on, as an account with default settings has.
    return {{"canStashlinkBeSourceForZd", false}, {"upgradeNotificationsEnabled", true},
            {"canUsersMarkFoldersForOfflineAccess", true}, {"localizationEnabled", true},
            {"redEnabled", true}, {"localReadEventsEnabled", false},
            {"connectedFoldersEnabled", true}, {"localReadEventsBlacklistMac", nlohmann::json::array()}};
}

bool FakeCloud::State::handleManagement(const std::string& method, const std::string& path, const httplib::Request&,
                                        httplib::Response& response)
{
    auto send = [&response](const nlohmann::json& body) {
        response.status = 200;
        response.set_content(body.dump(), "application/json");
    };
    if (method == "GET" && path == "/settings-zd") {
        std::lock_guard lock(mutex);
        send(cloudConfiguration);
        return true;
    }
    if (method == "POST" && path == "/email_to_support") {
        send(nlohmann::json::object());
        return true;
    }
    static const std::regex kActions("^/rest/public/1\\.0/devicetracking/([^/]+)/action(/remotewipe/([^/]+))?$");
    static const std::regex kDiagnostics("^/rest/public/1\\.0/device/([^/]+)/([^/]+)$");
    std::smatch match;
    if (std::regex_match(path, match, kActions)) {
        if (method == "GET" && !match[2].matched) {
            std::lock_guard lock(mutex);
            auto found = remoteActions.find(match[1].str());
            nlohmann::json actions = nlohmann::json::array();
            if (found != remoteActions.end()) {
                actions = found->second;
            } else if (auto any = remoteActions.find(FakeCloud::kAnyDevice); any != remoteActions.end() && any->second.is_array()) {
                actions = any->second;
                for (auto& action : actions)
                    if (action.is_object() && action.contains("deviceAction") && action["deviceAction"].is_object())
                        action["deviceAction"]["deviceId"] = match[1].str();
            }
            // An array is the device's entries; any other value is sent as the whole reply (malformed replies).
            send(actions.is_array() ? nlohmann::json{{"payload", actions}} : actions);
            return true;
        }
        if (method == "POST" && match[2].matched) {
            send(nlohmann::json::object());
            return true;
        }
    }
    if (method == "POST" && std::regex_match(path, match, kDiagnostics)) {
        send(nlohmann::json::object());
        return true;
    }
    return false;
}

}  // namespace fakecloud
