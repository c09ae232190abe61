// The in-process command bus: one handler per command kind.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "CQRS/CommandBus.h"
#include "CQRS/TransparentStringHash.h"
#include "Platform/Dispatch/Mutex.h"

namespace cqrs {

// Owner: the host (usually through its CommandDispatcher). Thread-safe: all methods; handlers are
// called outside the lock, on the performing thread.
class LocalCommandBus final : public CommandBus {
public:
    LocalCommandBus() = default;

    using CommandBus::registerHandler;
    void registerHandler(CommandHandlerPtr handler, std::string_view kind) override;
    // A command of a kind without a handler fails with CommandBusError::unhandledCommand.
    Status perform(const CommandPtr& command) override;

private:
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::unordered_map<std::string, CommandHandlerPtr, TransparentStringHash, std::equal_to<>> m_handlers GUARDED_BY(m_mutex);
};

}  // namespace cqrs
