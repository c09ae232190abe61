// The fake cloud's thumbnail endpoint, ahead of the general handler:
//   GET /opendocument.do?entryId=<id>&thumbNail=1&w=<w>&h=<h>&type=<type>: 200 with the body
//       "RENDITION <id> <w>x<h>\n" (image/jpeg) for the entry id of a file of the tree, 404 otherwise
// The request is recorded and its authorization checked as on every other route.
#include <regex>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

// Registers the GET handler that records a request, checks its authorization and answers with a
// text body naming the requested entry and size, so a test can tell renditions apart. The handler
// consumes no injected faults. entryIdOf gives a test the id to ask for.
void FakeCloud::State::installThumbnailRoutes()
{
    server->Get("/opendocument.do", [this](const httplib::Request& request, httplib::Response& response) {
        RecordedRequest record{request.method, request.path, request.target, {}, {}, {}, {}};
        for (const auto& [key, value] : request.params)
            record.query.emplace(key, value);
        for (const auto& [key, value] : request.headers)
            record.headers.emplace_back(key, value);
        {
            // The inner scope releases the mutex before the waiters are woken and before the
            // handler takes it again below; the second hold covers `accessTokens` and `index`
            // until the reply is set.
            std::lock_guard lock(mutex);
            if (options.recordRequests)
                requests.push_back(record);
        }
        changed.notify_all();
        std::lock_guard lock(mutex);
        if (options.requireAuthorization) {
            static const std::regex kOAuth("^OAUTH oauth_token=([^,]*),oauth_version=2\\.0$");
            std::smatch match;
            std::string authorization = request.get_header_value("Authorization");
            // The whole header has to match, and the captured text up to the comma must be a
            // currently known access token.
            if (!std::regex_match(authorization, match, kOAuth) || !accessTokens.contains(match[1].str())) {
                response.status = 401;
                response.set_content(R"({"error":"unauthorized"})", "application/json");
                return;
            }
        }
        const std::string entryId = request.get_param_value("entryId");
        // The index is keyed by path, so finding an id means scanning it. A folder's id counts as
        // unknown and gets 404.
        bool known = !entryId.empty() && std::any_of(index.begin(), index.end(), [&](const auto& entry) {
            return !entry.second.isFolder && entry.second.entryId == entryId;
        });
        if (!known) {
            response.status = 404;
            response.set_content(R"({"errors":[{"code":"NOT_FOUND"}]})", "application/json");
            return;
        }
        response.status = 200;
        // Width and height are echoed as received, without parsing: w=64 and h=48 give "64x48",
        // and missing ones leave just "x".
        response.set_content("RENDITION " + entryId + " " + request.get_param_value("w") + "x" +
                                 request.get_param_value("h") + "\n",
                             "image/jpeg");
    });
}

std::optional<std::string> FakeCloud::entryIdOf(const std::string& path) const
{
    std::lock_guard lock(m_state->mutex);
    // Looks the path up exactly as given, without resolvedLocked. Folders yield their id too,
    // although the endpoint above answers 404 for it.
    auto found = m_state->index.find(path);
    if (found == m_state->index.end())
        return std::nullopt;
    return found->second.entryId;
}

}  // namespace fakecloud
