// The error of aggregate stores: a command reached an aggregate kind nobody registered.
#pragma once

#include <optional>
#include <string>

#include "Platform/Error.h"

namespace cqrs {

struct AggregateStoreError {
    static constexpr const char* kDomain = "CQRSKit.AggregateStoreError";
    enum Code : int { unregisteredAggregate = 0 };
    static constexpr const char* kKindKey = "kind";

    static Error makeUnregisteredAggregate(std::string kind)
    {
        return Error::make(kDomain, unregisteredAggregate, "no aggregate registered for kind " + kind,
                           {{kKindKey, kind}});
    }
    // The kind carried by an unregisteredAggregate error, or nothing for any other error.
    static std::optional<std::string> unregisteredAggregateKind(const Error& error)
    {
        if (error.domain != kDomain || error.code != unregisteredAggregate || !error.userInfo.contains(kKindKey))
            return std::nullopt;
        return error.userInfo[kKindKey].get<std::string>();
    }
};

}  // namespace cqrs
