#include "Components/AnalyticsEvents/AnalyticsEventType.h"

namespace {
constexpr const char* kErrorDomain = "AnalyticsEventType";
}

std::string baseName(AnalyticsEventType::Base base)
{
    switch (base) {
    case AnalyticsEventType::Base::perDrive:
        return "perDrive";
    case AnalyticsEventType::Base::localEvent:
        return "localEvent";
    case AnalyticsEventType::Base::general:
        return "general";
    }
    return "general";
}

nlohmann::json AnalyticsEventType::keyed() const
{
    nlohmann::json object{{"base", baseName(base)}};
    if (base != Base::general)
        object["driveId"] = driveId;
    return object;
}

Expected<AnalyticsEventType> AnalyticsEventType::fromKeyed(const nlohmann::json& keyed)
{
    if (!keyed.is_object() || !keyed.contains("base") || !keyed["base"].is_string())
        return makeUnexpected(Error::make(kErrorDomain, 1, "keyNotFound(base)"));
    const auto& base = keyed["base"].get_ref<const std::string&>();
    if (base == "general")
        return general();
    Base parsed;
    if (base == "perDrive")
        parsed = Base::perDrive;
    else if (base == "localEvent")
        parsed = Base::localEvent;
    else
        return makeUnexpected(Error::make(kErrorDomain, 2, "dataCorrupted(base: \"" + base + "\")"));
    if (!keyed.contains("driveId") || !keyed["driveId"].is_string())
        return makeUnexpected(Error::make(kErrorDomain, 1, "keyNotFound(driveId)"));
    return AnalyticsEventType{parsed, keyed["driveId"].get<std::string>()};
}

std::string AnalyticsEventType::text() const
{
    if (base == Base::general)
        return "general";
    return baseName(base) + "(driveId: \"" + driveId + "\")";
}
