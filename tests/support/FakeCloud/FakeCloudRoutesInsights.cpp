// The fake cloud's recently-accessed-files endpoint: GET /rest/public/1.0/userinsights/files answers
// {"recentFiles": [{"path", "entryId", "lastAccessedTimestamp" (milliseconds since 1970)}]} of the files
// read (downloaded) or written (uploaded) through this cloud, newest first, one entry per file; with
// "folder_path" only those below that folder (by whole path components, in any letter case). A file
// deleted or moved since is left out. Per-path faults apply as to every other route.
#include <algorithm>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

namespace {

constexpr const char* kInsightsPath = "/rest/public/1.0/userinsights/files";

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// True when `path` lies below `folder` ("/" and "" hold everything).
bool isBelow(const std::string& path, std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder == "/")
        return true;
    auto lowerPath = lowercased(path);
    auto lowerFolder = lowercased(folder);
    return lowerPath.size() > lowerFolder.size() && lowerPath.starts_with(lowerFolder) && lowerPath[lowerFolder.size()] == '/';
}

}  // namespace

void FakeCloud::State::recordAccessLocked(const std::string& cloudPath)
{
    auto found = index.find(cloudPath);
    if (found == index.end() || found->second.isFolder)
        return;
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Two accesses within one millisecond still keep their order.
    now = std::max(now, lastAccessMilliseconds + 1);
    lastAccessMilliseconds = now;
    accesses[cloudPath] = {found->second.entryId, now};
}

bool FakeCloud::State::handleInsightsRoutes(const std::string& method, const std::string& path,
                                            const httplib::Request& request, httplib::Response& response)
{
    if (path != kInsightsPath)
        return false;
    if (method != "GET") {
        response.status = 405;
        response.set_content(R"({"error":"method not allowed"})", "application/json");
        return true;
    }
    std::string folder = request.has_param("folder_path") ? request.get_param_value("folder_path") : std::string();
    std::vector<std::pair<std::string, Access>> files;
    {
        std::lock_guard lock(mutex);
        for (const auto& [cloudPath, access] : accesses) {
            auto item = index.find(cloudPath);
            if (item == index.end() || item->second.isFolder || !isBelow(cloudPath, folder))
                continue;
            files.emplace_back(cloudPath, Access{item->second.entryId, access.milliseconds});
        }
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.second.milliseconds > b.second.milliseconds; });
    nlohmann::json recent = nlohmann::json::array();
    for (const auto& [cloudPath, access] : files)
        recent.push_back({{"path", cloudPath}, {"entryId", access.entryId}, {"lastAccessedTimestamp", access.milliseconds}});
    response.status = 200;
    response.set_content(nlohmann::json{{"recentFiles", recent}}.dump(), "application/json");
    return true;
}

}  // namespace fakecloud
