// The outcome every completion of a search or of a further page receives.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Components/Search/SearchResultsContainer.h"
#include "Platform/Error.h"

struct SearchResultsUpdateStatus {
    enum class Kind { failed, succeeded, cancelled, skipped };

    Kind kind = Kind::skipped;
    std::optional<Error> error;                          // failed
    std::shared_ptr<SearchResultsContainer> container;  // succeeded: the page just received

    static SearchResultsUpdateStatus failed(Error error) { return {Kind::failed, std::move(error), nullptr}; }
    static SearchResultsUpdateStatus succeeded(std::shared_ptr<SearchResultsContainer> page)
    {
        return {Kind::succeeded, std::nullopt, std::move(page)};
    }
    static SearchResultsUpdateStatus cancelled() { return {Kind::cancelled, std::nullopt, nullptr}; }
    static SearchResultsUpdateStatus skipped() { return {Kind::skipped, std::nullopt, nullptr}; }
};

// "failed", "succeeded", "cancelled", "skipped".
std::string toString(SearchResultsUpdateStatus::Kind kind);
