// The contract of one filter value: its title, its analytics identifier, how it writes itself into a
// query, what it imposes on the other categories, and equality with another value.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "Components/Search/SearchFilterCategory.h"
#include "Components/Search/SearchQuery.h"

// Values are immutable; thread-safe: all methods.
class SearchFilter {
public:
    virtual ~SearchFilter() = default;
    virtual SearchFilterCategory category() const = 0;
    // The localized text of the dropdown face and list.
    virtual std::string title() const = 0;
    // A fixed lower-case word for analytics ("any", "files", "week", "months", "me"...).
    virtual std::string identifier() const = 0;
    // Writes every query field of its category (so a value replaces what another of the category wrote);
    // `now` is the moment date filters count back from.
    virtual void apply(SearchQuery& query, std::chrono::system_clock::time_point now) const = 0;
    void apply(SearchQuery& query) const { apply(query, std::chrono::system_clock::now()); }
    virtual SearchFilterCategoryStatus status(SearchFilterCategory other) const = 0;
    // Same concrete type and case (and month count).
    virtual bool isEqual(const SearchFilter& other) const = 0;
};

using SearchFilterPtr = std::shared_ptr<const SearchFilter>;
