// Which action a requester outcome belongs to; the requester and the service share the raw values.
#pragma once

#include <cstdint>
#include <string>

enum class DKUIActionType : std::uint32_t {
    invokePartnerIntegration = 0,
    viewInCloud = 1,
    copyLink = 2,
    copyDirectLink = 3,
    share = 4,
};

std::string toString(DKUIActionType type);
