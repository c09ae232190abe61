// How an event is filed: into one drive's per-drive bucket, one drive's local-event bucket, or the
// per-drive bucket of every configured drive. Keyed form {"base", "driveId"}, shared with the bucket ids.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Value type.
struct AnalyticsEventType {
    enum class Base { perDrive, localEvent, general };
    Base base = Base::general;
    std::string driveId;  // empty for general

    static AnalyticsEventType perDrive(std::string driveId) { return {Base::perDrive, std::move(driveId)}; }
    static AnalyticsEventType localEvent(std::string driveId) { return {Base::localEvent, std::move(driveId)}; }
    static AnalyticsEventType general() { return {Base::general, {}}; }

    bool operator==(const AnalyticsEventType& other) const
    {
        return base == other.base && (base == Base::general || driveId == other.driveId);
    }

    // {"base": "perDrive"|"localEvent"|"general", "driveId": id} (no "driveId" for general).
    nlohmann::json keyed() const;
    // Fails on another "base" text, or a missing "driveId" for the two drive cases.
    static Expected<AnalyticsEventType> fromKeyed(const nlohmann::json& keyed);
    // "perDrive(driveId: \"<id>\")", "localEvent(driveId: \"<id>\")" or "general".
    std::string text() const;
};

std::string baseName(AnalyticsEventType::Base base);
