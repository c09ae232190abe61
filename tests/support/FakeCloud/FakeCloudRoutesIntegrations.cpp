// The fake cloud's partner integrations and the permission of folder listings:
//   GET  /rest/public/2.0/workgroup_apps/users/{user id}/apps  the definitions set for that user
//        (setPartnerIntegrations), else {"apps": []}
//   POST /rest/public/2.0/apps/{app id}/invoke  JSON {"integrationId", "files", "folders"}: 200
//        {"redirect": <base URL>/apps/<app id>/open?integration=<id>}; each body is kept
//        (partnerInvocations)
//   GET  /api/v1/fs{folder}?include_perm=true  lists "permission" when one was set for the folder
//        (setListingPermission); without it the listing names none (the owner's folder)
#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

namespace {

std::string folderKey(std::string path)
{
    if (path.empty() || path.front() != '/')
        path.insert(path.begin(), '/');
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

bool FakeCloud::State::handleIntegrationRoutes(const std::string& method, const std::string& path,
                                               const httplib::Request& request, httplib::Response& response)
{
    static const std::string kUsers = "/rest/public/2.0/workgroup_apps/users/";
    static const std::string kApps = "/rest/public/2.0/apps/";
    if (method == "GET" && path.starts_with(kUsers) && path.ends_with("/apps")) {
        std::string user = path.substr(kUsers.size(), path.size() - kUsers.size() - 5);
        nlohmann::json definitions{{"apps", nlohmann::json::array()}};
        {
            std::lock_guard lock(mutex);
            if (auto found = partnerIntegrations.find(user); found != partnerIntegrations.end())
                definitions = found->second;
        }
        response.status = 200;
        response.set_content(definitions.dump(), "application/json");
        return true;
    }
    if (method == "POST" && path.starts_with(kApps) && path.ends_with("/invoke")) {
        std::string appId = path.substr(kApps.size(), path.size() - kApps.size() - 7);
        auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("integrationId") || !body["integrationId"].is_string()) {
            response.status = 400;
            response.set_content(nlohmann::json{{"error", "no integration"}}.dump(), "application/json");
            return true;
        }
        {
            std::lock_guard lock(mutex);
            partnerInvocations.push_back({{"appId", appId}, {"body", body}});
        }
        changed.notify_all();
        std::string base = std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
        response.status = 200;
        response.set_content(
            nlohmann::json{{"redirect", base + "/apps/" + appId + "/open?integration=" + body["integrationId"].get<std::string>()}}.dump(),
            "application/json");
        return true;
    }
    return false;
}

void FakeCloud::State::addListingPermissionLocked(const std::string& cloudPath, const httplib::Request& request,
                                                  nlohmann::json& listing) const
{
    if (request.get_param_value("include_perm") != "true")
        return;
    if (auto found = listingPermissions.find(cloudPath); found != listingPermissions.end())
        listing["permission"] = found->second;
}

void FakeCloud::setPartnerIntegrations(const std::string& userId, nlohmann::json definitions)
{
    std::lock_guard lock(m_state->mutex);
    m_state->partnerIntegrations[userId] = std::move(definitions);
}

void FakeCloud::setListingPermission(const std::string& path, const std::string& permission)
{
    std::lock_guard lock(m_state->mutex);
    m_state->listingPermissions[folderKey(path)] = permission;
}

std::vector<nlohmann::json> FakeCloud::partnerInvocations() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->partnerInvocations;
}

}  // namespace fakecloud
