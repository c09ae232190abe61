// The per-action rules of the file-action analytics: a file opened, read, closed and opened again gives one
// local-read event per read cycle, not one per read; a reopen more than 10 seconds after the last close
// starts a new cycle. Moves are always reported. Each handler takes the item the manager made for the new
// action and returns the item to keep.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "FileSystem/Diagnostics/Analytics/ApplicationValidator.h"
#include "FileSystem/Diagnostics/Analytics/LogItem.h"

class OVAnalytics;

// Called on the manager's queue only.
class ActionHandler {
public:
    virtual ~ActionHandler() = default;
    virtual LogItem handle(const LogItem& item) = 0;
};

// A not-loggable item whose last close is more than 10 seconds old becomes loggable again.
class OpenActionHandler final : public ActionHandler {
public:
    static constexpr std::chrono::seconds kNewCycleAfter{10};
    explicit OpenActionHandler(LogItem::Now now) : m_now(std::move(now)) {}
    LogItem handle(const LogItem& item) override;

private:
    const LogItem::Now m_now;
};

// A not-loggable item records the time of its close.
class CloseActionHandler final : public ActionHandler {
public:
    explicit CloseActionHandler(LogItem::Now now) : m_now(std::move(now)) {}
    LogItem handle(const LogItem& item) override;

private:
    const LogItem::Now m_now;
};

// The first read of a cycle by an application the validator does not refuse sends one event and ends the
// cycle's reporting.
class ReadActionHandler final : public ActionHandler {
public:
    // `analytics` outlives the handler; `validator` may be null.
    ReadActionHandler(std::string driveId, std::shared_ptr<const LogItemValidator> validator, OVAnalytics& analytics,
                      LogItem::Now now);
    LogItem handle(const LogItem& item) override;

private:
    const std::string m_driveId;
    const std::shared_ptr<const LogItemValidator> m_validator;
    OVAnalytics& m_analytics;
    const LogItem::Now m_now;
};

// Every move by an application the validator does not refuse sends one event, without group and entry id.
class MoveActionHandler final : public ActionHandler {
public:
    MoveActionHandler(std::string driveId, std::shared_ptr<const LogItemValidator> validator, OVAnalytics& analytics);
    LogItem handle(const LogItem& item) override;

private:
    const std::string m_driveId;
    const std::shared_ptr<const LogItemValidator> m_validator;
    OVAnalytics& m_analytics;
};

// The handlers by action type; an action without a handler keeps its item unchanged.
class ActionHandlerGroup {
public:
    void registerHandler(ActionType type, std::unique_ptr<ActionHandler> handler)
    {
        m_handlers[static_cast<int>(type)] = std::move(handler);
    }
    LogItem handle(const LogItem& item)
    {
        auto found = m_handlers.find(static_cast<int>(item.actionType));
        return found == m_handlers.end() ? item : found->second->handle(item);
    }

private:
    std::map<int, std::unique_ptr<ActionHandler>> m_handlers;
};
