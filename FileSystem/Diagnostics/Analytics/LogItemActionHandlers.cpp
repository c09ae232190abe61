/*
 * Decides which file actions become local-read events, using the item's loggable flag as the
 * memory between calls. A read sends an event and clears the flag, a close then records its time,
 * and an open sets the flag again once enough time has passed. Moves neither look at the flag nor
 * change it.
 */
#include "FileSystem/Diagnostics/Analytics/LogItemActionHandlers.h"

#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"

namespace {

LocalReadAnalyticsEvent localReadEvent(const LogItem& item, const std::string& driveId, bool withIds)
{
    LocalReadAnalyticsEvent event;
    event.path = item.path;
    if (withIds) {
        event.groupId = item.groupId;
        event.entryId = item.entryId;
    }
    event.appName = item.appName;
    event.driveId = driveId;
    event.startDate = item.date;
    event.endDate = item.date;
    event.count = 1;
    return event;
}

bool refused(const std::shared_ptr<const LogItemValidator>& validator, const LogItem& item)
{
    // Only an explicit false refuses: a null validator or an answer without a value lets the item
    // through.
    auto answer = validator ? validator->validate(item) : std::nullopt;
    return answer.has_value() && !*answer;
}

}  // namespace

LogItem OpenActionHandler::handle(const LogItem& item)
{
    auto now = m_now();
    // The comparison is strict: after a close at 12:00:00, a reopen at exactly 12:00:10 leaves the
    // item as it is, and one at 12:00:11 starts a new cycle.
    if (!item.loggable && item.touched && now - *item.touched > kNewCycleAfter)
        return item.withTouched(now, now).withLoggable(now, true);
    return item;
}

LogItem CloseActionHandler::handle(const LogItem& item)
{
    if (item.loggable)
        return item;
    auto now = m_now();
    return item.withTouched(now, now);
}

ReadActionHandler::ReadActionHandler(std::string driveId, std::shared_ptr<const LogItemValidator> validator,
                                     OVAnalytics& analytics, LogItem::Now now)
    : m_driveId(std::move(driveId)), m_validator(std::move(validator)), m_analytics(analytics), m_now(std::move(now))
{
}

LogItem ReadActionHandler::handle(const LogItem& item)
{
    // A refused read leaves the flag set, so a later read by an accepted application can still
    // send the cycle's event.
    if (!item.loggable || refused(m_validator, item))
        return item;
    m_analytics.fireEvent(localReadEvent(item, m_driveId, true));
    return item.withLoggable(m_now(), false);
}

MoveActionHandler::MoveActionHandler(std::string driveId, std::shared_ptr<const LogItemValidator> validator,
                                     OVAnalytics& analytics)
    : m_driveId(std::move(driveId)), m_validator(std::move(validator)), m_analytics(analytics)
{
}

LogItem MoveActionHandler::handle(const LogItem& item)
{
    if (!refused(m_validator, item))
        m_analytics.fireEvent(localReadEvent(item, m_driveId, false));
    return item;
}
