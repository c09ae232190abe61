/*
 * Turns a query and a page offset into the settings and URL parameters of a GET request. The
 * constructor passes both through the file-local fields function, which calls parametersFor.
 */
#include "Components/Search/SearchRequest.h"

#include <cmath>

namespace {

BaseRequest::Fields fields(const SearchQuery& query, std::int64_t offset, bool snippetRequested)
{
    BaseRequest::Fields fields;
    fields.endpoint = SearchRequest::kEndpoint;
    fields.parameters = SearchRequest::parametersFor(query, offset, snippetRequested);
    fields.encoding = ParameterEncoding::url;
    fields.method = HTTPMethod::get;
    fields.timeout = std::chrono::seconds(120);
    fields.vortiqSupported = true;
    fields.excludedStatusCodes = BaseRequest::clientErrors();
    return fields;
}

}  // namespace

// The fields are computed before the base class exists, which works because fields is a free
// function and parametersFor is static.
SearchRequest::SearchRequest(const SearchQuery& query, std::int64_t offset, bool snippetRequested)
    : BaseRequest("SearchRequest", fields(query, offset, snippetRequested))
{
}

nlohmann::json SearchRequest::parametersFor(const SearchQuery& query, std::int64_t offset, bool snippetRequested)
{
    nlohmann::json parameters = {{"query", query.text}, {"offset", offset}, {"snippetRequested", snippetRequested}};
    // Constraints that are not set are left out rather than sent empty.
    if (!query.location.empty())
        parameters["location"] = query.location;
    if (query.username)
        parameters["username"] = *query.username;
    // The query holds seconds and the parameter is whole milliseconds: 1700000000.5 is sent as
    // 1700000000500.
    if (query.createdAfter)
        parameters["createdAfter"] = static_cast<std::int64_t>(std::round(*query.createdAfter * 1000.0));
    if (query.type)
        parameters["type"] = *query.type;
    if (query.category)
        parameters["extensionsCategory"] = *query.category;
    return parameters;
}
