// The error of command buses: a command reached a bus that has no handler for its kind. It is an error
// the performer sees, never a silent success.
#pragma once

#include <optional>
#include <string>

#include "Platform/Error.h"

namespace cqrs {

struct CommandBusError {
    static constexpr const char* kDomain = "CQRSKit.CommandBusError";
    enum Code : int { unhandledCommand = 0 };
    static constexpr const char* kKindKey = "kind";

    static Error makeUnhandledCommand(std::string kind)
    {
        return Error::make(kDomain, unhandledCommand, "no handler registered for command kind " + kind,
                           {{kKindKey, kind}});
    }
};

}  // namespace cqrs
