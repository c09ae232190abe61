// Small commands, events and adapters shared by the framework's tests, plus helpers that drain queues
// and collect log records.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CQRS/Command.h"
#include "CQRS/CommandHandler.h"
#include "CQRS/CommandHandlerMiddleware.h"
#include "CQRS/Event.h"
#include "CQRS/EventObserver.h"
#include "CQRS/EventObserverMiddleware.h"
#include "CQRS/Saga.h"
#include "Common/Logger/DKLoggerBackendProtocol.h"
#include "tests/support/TemporaryFolder.h"

namespace cqrs::test {

struct StartCommand final : CommandOf<StartCommand> {
    static constexpr std::string_view kind = "StartCommand";
    std::string id;
    int value = 0;
    StartCommand(std::string id_ = {}, int value_ = 0) : id(std::move(id_)), value(value_) {}
    std::string entityId() const override { return id; }
};

struct StopCommand final : CommandOf<StopCommand> {
    static constexpr std::string_view kind = "StopCommand";
    std::string id;
    explicit StopCommand(std::string id_ = {}) : id(std::move(id_)) {}
    std::string entityId() const override { return id; }
};

// Another type that claims StartCommand's kind: the framework cannot tell the two apart.
struct StartCommandTwin final : CommandOf<StartCommandTwin> {
    static constexpr std::string_view kind = "StartCommand";
    std::string entityId() const override { return "twin"; }
};

struct StartedEvent final : EventOf<StartedEvent> {
    static constexpr std::string_view kind = "StartedEvent";
    std::string id;
    int value = 0;
    StartedEvent() = default;
    StartedEvent(std::string id_, int value_) : id(std::move(id_)), value(value_) {}
    std::string entityId() const override { return id; }
};
inline void to_json(nlohmann::json& json, const StartedEvent& event) { json = {{"id", event.id}, {"value", event.value}}; }
inline void from_json(const nlohmann::json& json, StartedEvent& event)
{
    json.at("id").get_to(event.id);
    json.at("value").get_to(event.value);
}

struct StoppedEvent final : EventOf<StoppedEvent> {
    static constexpr std::string_view kind = "StoppedEvent";
    std::string id;
    StoppedEvent() = default;
    explicit StoppedEvent(std::string id_) : id(std::move(id_)) {}
    std::string entityId() const override { return id; }
};
inline void to_json(nlohmann::json& json, const StoppedEvent& event) { json = {{"id", event.id}}; }
inline void from_json(const nlohmann::json& json, StoppedEvent& event) { json.at("id").get_to(event.id); }

inline Error testError(int code) { return Error::make("CQRSKitTests", code, "failure " + std::to_string(code)); }

// A thread-safe list of what happened, in order.
class Journal {
public:
    void add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

class FunctionCommandHandler final : public CommandHandler {
public:
    explicit FunctionCommandHandler(std::function<Status(const CommandPtr&)> body) : m_body(std::move(body)) {}
    Status handle(const CommandPtr& command) override { return m_body(command); }

private:
    std::function<Status(const CommandPtr&)> m_body;
};

class FunctionCommandMiddleware final : public CommandHandlerMiddleware {
public:
    using Body = std::function<Status(const CommandPtr&, const Next&)>;
    explicit FunctionCommandMiddleware(Body body) : m_body(std::move(body)) {}
    Status handle(const CommandPtr& command, const Next& next) override { return m_body(command, next); }

private:
    Body m_body;
};

// A middleware that notes its name and passes the command on unchanged.
inline CommandHandlerMiddlewarePtr journalingMiddleware(Journal& journal, std::string name)
{
    return std::make_shared<FunctionCommandMiddleware>(
        [&journal, name](const CommandPtr& command, const CommandHandlerMiddleware::Next& next) {
            journal.add(name);
            return next(command);
        });
}

class FunctionEventObserver final : public EventObserver {
public:
    explicit FunctionEventObserver(std::function<Status(const EventPtr&)> body) : m_body(std::move(body)) {}
    Status handle(const EventPtr& event) override { return m_body(event); }

private:
    std::function<Status(const EventPtr&)> m_body;
};

class FunctionEventMiddleware final : public EventObserverMiddleware {
public:
    using Body = std::function<Status(const EventPtr&, const Next&)>;
    explicit FunctionEventMiddleware(Body body) : m_body(std::move(body)) {}
    Status handle(const EventPtr& event, const Next& next) override { return m_body(event, next); }

private:
    Body m_body;
};

class FunctionSaga final : public Saga {
public:
    explicit FunctionSaga(std::function<Expected<std::vector<CommandPtr>>(const EventPtr&)> body)
        : m_body(std::move(body))
    {
    }
    Expected<std::vector<CommandPtr>> run(const EventPtr& event) override { return m_body(event); }

private:
    std::function<Expected<std::vector<CommandPtr>>(const EventPtr&)> m_body;
};

// Collects log records for tests that expect one.
class RecordingLogBackend final : public DKLoggerBackendProtocol {
public:
    void logMessage(const std::string& message, int level, const nlohmann::json&, const char*, const char*, int) override
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back({message, level});
    }
    std::vector<std::pair<std::string, int>> messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, int>> m_messages;
};

// A folder of its own under the system's temporary folder, removed at the end of the test.
}  // namespace cqrs::test
