/*
 * Turns an upload period into a title, an identifier and the earliest creation time in the query.
 * The period is kept relative and resolved against the given now on each apply, so a reused filter
 * moves along with the clock.
 */
#include "Components/Search/UploadedDateSearchFilter.h"

#include <ctime>

#include "Components/Search/SearchStrings.h"

std::string UploadedDateSearchFilter::title() const
{
    switch (m_value) {
    case Value::any:
        return SearchStrings::filterAnyTime();
    case Value::day:
        return SearchStrings::filterDay();
    case Value::week:
        return SearchStrings::filterWeek();
    case Value::months:
        return SearchStrings::lastMonths(m_months);
    }
    return {};
}

std::string UploadedDateSearchFilter::identifier() const
{
    switch (m_value) {
    case Value::any:
        return "any";
    case Value::day:
        return "day";
    case Value::week:
        return "week";
    case Value::months:
        return "months";
    }
    return {};
}

void UploadedDateSearchFilter::apply(SearchQuery& query, std::chrono::system_clock::time_point now) const
{
    // Cleared before the early returns, so "any" and a failed time conversion both leave the query
    // without a date limit.
    query.createdAfter.reset();
    if (m_value == Value::any)
        return;
    // Calendar arithmetic in local time: a day back is the same clock time yesterday, across a change
    // of daylight saving time too; mktime normalises the fields.
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return;
    // The fields may go out of range here: on 15 January, three months back makes tm_mon 0 - 3 =
    // -3, which mktime turns into 15 October of the previous year.
    if (m_value == Value::day)
        local.tm_mday -= 1;
    else if (m_value == Value::week)
        local.tm_mday -= 7;
    else
        local.tm_mon -= static_cast<int>(m_months);
    // Lets mktime work out daylight saving time for the target date; keeping the flag of now would
    // shift the result by an hour across a change.
    local.tm_isdst = -1;
    std::time_t then = std::mktime(&local);
    if (then == static_cast<std::time_t>(-1))
        return;
    // Puts back the part of a second that time_t can't hold. With now at 100000.25 and one day
    // back in UTC, the limit is 13600.25.
    auto fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
    query.createdAfter = static_cast<double>(then) + fraction;
}

bool UploadedDateSearchFilter::isEqual(const SearchFilter& other) const
{
    auto typed = dynamic_cast<const UploadedDateSearchFilter*>(&other);
    // The constructor sets months to 0 for the other values, so comparing it matters only between
    // two month filters.
    return typed && typed->m_value == m_value && typed->m_months == m_months;
}
