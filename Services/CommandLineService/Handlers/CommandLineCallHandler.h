// The part every command-line handler shares: the call names it takes, and the answer to one of them as
// the reply itself (an error, a status or a result is always a reply, never a transport error).
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"

// Queue: the IPC server's callbacks queue. The names are set once in the constructor.
class CommandLineCallHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    bool canHandleEventWithName(const std::string& name) final
    {
        return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
    }
    // None for a name the handler does not take; otherwise the handler's answer.
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>*) final
    {
        if (!canHandleEventWithName(name))
            return std::nullopt;
        return answer(name, params);
    }

protected:
    explicit CommandLineCallHandler(std::initializer_list<const char*> names) : m_names(names.begin(), names.end()) {}
    explicit CommandLineCallHandler(std::vector<std::string> names) : m_names(std::move(names)) {}

    // The reply to a call of one of the handler's names.
    virtual nlohmann::json answer(const std::string& name, const nlohmann::json& params) = 0;

private:
    // Set once in the constructor.
    const std::vector<std::string> m_names;
};
