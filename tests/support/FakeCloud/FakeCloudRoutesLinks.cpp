// The fake cloud's link and page endpoints, ahead of the general handler:
//   POST /api/v1/links  JSON {"path", "type": "file"|"folder", "useDefaultSettings"}: 200 {"links": [{"url"}],
//        "accessibility": "anyone"} for an item of the tree (the link names the item's entry id), 404 for
//        an unknown path, 400 for a body of another shape
//   POST /rest/public/navigate/services/{preview,folder,share}: 303 to the item's page on this server
//        ("Location": <base URL>/navigate/<service>?path=<the form's "path" or "base">)
// Faults that answer (a status, a dropped connection, after their hold or delay) apply as to every other
// route; a fault that only holds or delays is not applied here. Answers of other
// shapes (a password, an expiry, an error body) come from a fault with status 200 or 4xx and its body.
#include <regex>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

namespace {

void answer(httplib::Response& response, int status, const nlohmann::json& body)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

std::string formEncoded(const std::string& text)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 15]);
        }
    }
    return encoded;
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || path.front() != '/')
        path.insert(path.begin(), '/');
    return path;
}

}  // namespace

void FakeCloud::State::installLinkRoutes()
{
    // Records the request and applies an answering fault and the authorization check; false when the
    // request was answered here.
    auto admit = [this](const httplib::Request& request, httplib::Response& response, const std::string& path) {
        RecordedRequest record{request.method, request.path, request.target, {}, {}, {}, {}};
        for (const auto& [key, value] : request.params)
            record.query.emplace(key, value);
        for (const auto& [key, value] : request.headers)
            record.headers.emplace_back(key, value);
        std::optional<Fault> fault;
        {
            std::lock_guard lock(mutex);
            if (options.recordRequests) {
                requests.push_back(record);
                requests.back().body = request.body;
            }
            fault = takeFaultLocked(request.method, path, request);
        }
        changed.notify_all();
        if (fault && (fault->status != 0 || fault->dropConnection)) {
            serve(path, request, response, fault);
            return false;
        }
        if (options.requireAuthorization) {
            static const std::regex kOAuth("^OAUTH oauth_token=([^,]*),oauth_version=2\\.0$");
            std::smatch match;
            std::string authorization = request.get_header_value("Authorization");
            std::lock_guard lock(mutex);
            if (!std::regex_match(authorization, match, kOAuth) || !accessTokens.contains(match[1].str())) {
                answer(response, 401, {{"error", "unauthorized"}});
                return false;
            }
        }
        return true;
    };
    auto strippedPath = [](const httplib::Request& request) {
        return request.path.starts_with("/v5/") ? request.path.substr(3) : request.path;
    };

    server->Post("(/v5)?/api/v1/links", [this, admit, strippedPath](const httplib::Request& request, httplib::Response& response) {
        std::string path = strippedPath(request);
        if (!admit(request, response, path))
            return;
        auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("path") || !body["path"].is_string() || !body.contains("type") ||
            !body["type"].is_string() || (body["type"] != "file" && body["type"] != "folder")) {
            answer(response, 400, {{"errors", {{{"code", "INVALID_REQUEST"}}}}});
            return;
        }
        std::string itemPath = withoutTrailingSlash(body["path"].get<std::string>());
        std::string entryId;
        {
            std::lock_guard lock(mutex);
            auto found = index.find(resolvedLocked(itemPath));
            if (found == index.end() || found->second.isFolder != (body["type"] == "folder")) {
                answer(response, 404, {{"errors", {{{"code", "NOT_FOUND"}}}}});
                return;
            }
            entryId = found->second.entryId;
        }
        std::string base = std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
        answer(response, 200, {{"links", {{{"url", base + "/l/" + entryId}}}}, {"accessibility", "anyone"}});
    });

    server->Post("(/v5)?/rest/public/navigate/services/(preview|folder|share)",
                 [this, admit, strippedPath](const httplib::Request& request, httplib::Response& response) {
                     std::string path = strippedPath(request);
                     if (!admit(request, response, path))
                         return;
                     std::string service = path.substr(path.find_last_of('/') + 1);
                     std::string item = request.has_param("path") ? request.get_param_value("path")
                                                                  : request.get_param_value("base");
                     std::string base = std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
                     response.status = 303;
                     response.set_header("Location", base + "/navigate/" + service + "?path=" + formEncoded(item));
                 });
}

}  // namespace fakecloud
