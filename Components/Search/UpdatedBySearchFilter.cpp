/*
 * Restricts a search to the drive's own user or leaves it open, by setting or clearing the user
 * name in the query.
 */
#include "Components/Search/UpdatedBySearchFilter.h"

#include "Components/Search/SearchStrings.h"

std::string UpdatedBySearchFilter::title() const
{
    return m_value == Value::me ? SearchStrings::filterMe() : SearchStrings::filterAnyone();
}

std::string UpdatedBySearchFilter::identifier() const { return m_value == Value::me ? "me" : "anyone"; }

void UpdatedBySearchFilter::apply(SearchQuery& query, std::chrono::system_clock::time_point) const
{
    query.username.reset();
    // The name comes from the query's drive, so the drive must be set before this runs; without
    // one, "me" restricts nothing.
    if (m_value == Value::me && query.drive)
        query.username = query.drive->username;
}

bool UpdatedBySearchFilter::isEqual(const SearchFilter& other) const
{
    auto typed = dynamic_cast<const UpdatedBySearchFilter*>(&other);
    return typed && typed->m_value == m_value;
}
