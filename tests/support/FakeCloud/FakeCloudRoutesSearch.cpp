// The fake cloud's search: GET /rest/public/1.0/search over the tree it serves. Names match the query
// case folded; "location" keeps items below that folder (by path components, case folded); "type" and
// "extensionsCategory" go by the item's kind and extension; "createdAfter" (milliseconds) by upload
// time (the item's modification time); "username" by uploader. Pages of a set size, in path order, with
// "realOffset" (where the next page starts) and "hasMore".
#include <algorithm>

#include <unicode/unistr.h>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

namespace {

// Filters the shared `index` by the request's optional parameters and returns one page of the
// matches as JSON. handleSearch first parses the numbers, then collects every match while holding
// the mutex, and cuts the page from that private list after releasing it. Text comparisons of
// names, folders and extensions go through folded(), and the `uploaders` map is keyed by folded
// paths, so writer and reader must both fold. Since each page runs the search anew, a change to
// the tree between two requests can shift the offsets.
std::string folded(const std::string& text)
{
    std::string out;
    icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(out);
    return out;
}

std::string extensionOf(const std::string& path)
{
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name, so "/a.b/readme" has no extension,
    // while "/a/x.tar.GZ" gives "gz".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return folded(path.substr(dot + 1));
}

bool inCategory(const std::string& category, const std::string& extension)
{
    // The extensions are listed in lower case, so the argument must already be folded. An unknown
    // category matches nothing.
    static const std::map<std::string, std::set<std::string>> kCategories = {
        {"PDF", {"pdf"}},
        {"DOCUMENT", {"doc", "docx", "odt", "rtf", "txt", "pages"}},
        {"SPREADSHEET", {"xls", "xlsx", "ods", "csv", "numbers"}},
        {"PRESENTATION", {"ppt", "pptx", "odp", "key"}},
    };
    auto found = kCategories.find(category);
    return found != kCategories.end() && found->second.contains(extension);
}

// True when `path` lies below the folder `location` (components compared case folded).
bool below(const std::string& path, const std::string& location)
{
    std::string folder = folded(location);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string candidate = folded(path);
    if (folder.empty() || folder == "/")
        return candidate != "/";
    // The slash test makes the match end at a component border: "/Docs" contains "/docs/a" but
    // neither "/docs2/a" nor "/docs" itself.
    return candidate.size() > folder.size() && candidate.starts_with(folder) && candidate[folder.size()] == '/';
}

std::string nameOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool FakeCloud::State::handleSearch(const std::string& path, const httplib::Request& request, httplib::Response& response)
{
    if (path != "/rest/public/1.0/search" || request.method != "GET")
        return false;
    // Keeps an absent parameter apart from an empty one: absent means no filter, whereas an empty
    // "username" is compared and matches only an empty uploader name.
    auto parameter = [&](const char* key) -> std::optional<std::string> {
        if (!request.has_param(key))
            return std::nullopt;
        return request.get_param_value(key);
    };
    std::string query = folded(parameter("query").value_or(""));
    std::int64_t offset = 0;
    std::optional<std::int64_t> createdAfter;
    try {
        // stoll throws on text without a leading number and on values out of range, and both end
        // in the 400 below. Trailing text is ignored, so "12abc" counts as 12.
        offset = std::stoll(parameter("offset").value_or("0"));
        if (auto value = parameter("createdAfter"))
            createdAfter = std::stoll(*value);
    } catch (const std::exception&) {
        response.status = 400;
        response.set_content(R"({"error":"bad number"})", "application/json");
        return true;
    }
    auto location = parameter("location");
    auto type = parameter("type");
    auto category = parameter("extensionsCategory");
    auto username = parameter("username");

    std::vector<nlohmann::json> matches;
    std::size_t pageSize = 0;
    {
        std::lock_guard lock(mutex);
        pageSize = searchPageSize;
        for (const auto& [itemPath, item] : index) {
            if (itemPath == "/" || (location && !below(itemPath, *location)))
                continue;
            std::string name = nameOf(itemPath);
            // Looks for the query anywhere in the item's own name, not in its folders; an empty
            // query lets every name pass.
            if (!query.empty() && folded(name).find(query) == std::string::npos)
                continue;
            // Only the exact value "FOLDER" selects folders; any other value selects files.
            if (type && ((*type == "FOLDER") != item.isFolder))
                continue;
            if (category && (item.isFolder || !inCategory(*category, extensionOf(itemPath))))
                continue;
            // `modified` is multiplied to milliseconds before comparing, and the bound is
            // exclusive: an item modified at 5 is dropped for 5000 and kept for 4999.
            if (createdAfter && item.modified * 1000 <= *createdAfter)
                continue;
            auto uploader = uploaders.find(folded(itemPath));
            // Items without a recorded uploader count as uploaded by "owner", so a search for that
            // name finds them.
            std::string by = uploader == uploaders.end() ? "owner" : uploader->second;
            if (username && *username != by)
                continue;
            matches.push_back({{"path", itemPath},
                               {"entryId", item.entryId},
                               {"lastModifiedTimestamp", item.modified * 1000},
                               {"type", item.isFolder ? "folder" : "file"},
                               {"owner", {{"firstName", by}, {"lastName", ""}}}});
        }
    }
    // A negative offset starts at 0, and one past the end gives an empty page instead of reading
    // outside the list.
    std::size_t start = static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(matches.size())));
    // A page size of 0 is treated as 1, so paging always advances. With 5 matches and size 2,
    // offset 4 gives one result, "realOffset" 5 and "hasMore" false.
    std::size_t end = std::min(matches.size(), start + std::max<std::size_t>(pageSize, 1));
    nlohmann::json results = nlohmann::json::array();
    for (std::size_t i = start; i < end; ++i)
        results.push_back(matches[i]);
    nlohmann::json body = {{"results", results}, {"realOffset", static_cast<std::int64_t>(end)}, {"hasMore", end < matches.size()}};
    response.status = 200;
    response.set_content(body.dump(), "application/json");
    return true;
}

void FakeCloud::setUploader(const std::string& path, const std::string& username)
{
    std::lock_guard lock(m_state->mutex);
    // The path isn't checked against the tree, so an uploader can be set before the item exists.
    m_state->uploaders[folded(path)] = username;
}

void FakeCloud::setSearchPageSize(std::size_t size)
{
    std::lock_guard lock(m_state->mutex);
    m_state->searchPageSize = size;
}

}  // namespace fakecloud
