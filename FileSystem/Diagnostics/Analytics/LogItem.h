// The last action seen on one path of the drive, as the file-action analytics keeps it. Immutable: a
// change makes a copy, and every copy is stamped with the time it was made.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

enum class ActionType : int { create = 0, open = 1, read = 2, close = 3, remove = 4, move = 5 };

struct LogItem {
    using Date = std::chrono::system_clock::time_point;
    using Now = std::function<Date()>;

    std::string path;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    std::string appName;
    ActionType actionType = ActionType::create;
    Date date;
    std::optional<Date> touched;  // last close while not loggable, or last reopen
    bool loggable = true;         // the next read produces an event

    // Copies stamped `now`, changing only what their names say.
    LogItem withTouched(Date now, std::optional<Date> newTouched) const
    {
        LogItem copy = *this;
        copy.date = now;
        copy.touched = newTouched;
        return copy;
    }
    LogItem withLoggable(Date now, bool newLoggable) const
    {
        LogItem copy = *this;
        copy.date = now;
        copy.loggable = newLoggable;
        return copy;
    }
    LogItem withAction(Date now, std::optional<std::string> newGroupId, std::optional<std::string> newEntryId,
                       std::string newAppName, ActionType newActionType) const
    {
        LogItem copy = *this;
        copy.date = now;
        copy.groupId = std::move(newGroupId);
        copy.entryId = std::move(newEntryId);
        copy.appName = std::move(newAppName);
        copy.actionType = newActionType;
        return copy;
    }
};
