// The request for one page of a search: GET "/rest/public/1.0/search" with the query's parameters in
// the URL, two minutes to answer, and every 4xx answer a failure.
#pragma once

#include <cstdint>

#include "Components/Search/SearchQuery.h"
#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

class SearchRequest final : public BaseRequest {
public:
    static constexpr const char* kEndpoint = "/rest/public/1.0/search";

    SearchRequest(const SearchQuery& query, std::int64_t offset, bool snippetRequested);

    // The parameters of a page: "query", "offset", "snippetRequested" and the constraints present.
    static nlohmann::json parametersFor(const SearchQuery& query, std::int64_t offset, bool snippetRequested);
};
