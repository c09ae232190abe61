/*
 * Converts a bucket id to and from its stored JSON form and to the text used in file names. The
 * base strings written by keyed must match those fromKeyed accepts, or a saved registry could not
 * be read back.
 */
#include "Services/AnalyticsService/Buckets/BucketId.h"

namespace {
constexpr const char* kErrorDomain = "BucketId";
}

nlohmann::json BucketId::keyed() const
{
    return nlohmann::json{{"base", base == Base::perDrive ? "perDrive" : "localEvent"}, {"driveId", driveId}};
}

Expected<BucketId> BucketId::fromKeyed(const nlohmann::json& keyed)
{
    // The checks run before the key is read, because operator[] on a const JSON object requires
    // the key to exist. A value of the wrong type is reported like a missing one.
    if (!keyed.is_object() || !keyed.contains("base") || !keyed["base"].is_string())
        return makeUnexpected(Error::make(kErrorDomain, 1, "keyNotFound(base)"));
    const auto& base = keyed["base"].get_ref<const std::string&>();
    Base parsed;
    if (base == "perDrive")
        parsed = Base::perDrive;
    else if (base == "localEvent")
        parsed = Base::localEvent;
    else
        return makeUnexpected(Error::make(kErrorDomain, 2, "dataCorrupted(base: \"" + base + "\")"));
    if (!keyed.contains("driveId") || !keyed["driveId"].is_string())
        return makeUnexpected(Error::make(kErrorDomain, 1, "keyNotFound(driveId)"));
    return BucketId{parsed, keyed["driveId"].get<std::string>()};
}

std::string BucketId::text() const
{
    // The drive id is inserted without escaping.
    return std::string(base == Base::perDrive ? "perDrive" : "localEvent") + "(driveId: \"" + driveId + "\")";
}
