#include "Services/DesktopSync/Payloads/DesktopSyncBatchStatus.h"

#include <cmath>
#include <limits>

namespace {

Error decodingError(const std::string& key, const char* expected)
{
    return Error::make(DesktopSyncBatchStatus::kErrorDomain, -1, "\"" + key + "\" is missing or is not " + expected,
                       {{"key", key}});
}

// A whole JSON number that fits in 64 bits (booleans are not numbers here).
Expected<int64_t> integerMember(const nlohmann::json& object, const std::string& key)
{
    auto found = object.find(key);
    if (found == object.end())
        return makeUnexpected(decodingError(key, "an integer"));
    if (found->is_number_integer()) {
        if (found->is_number_unsigned() && found->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return makeUnexpected(decodingError(key, "an integer"));
        return found->get<int64_t>();
    }
    return makeUnexpected(decodingError(key, "an integer"));
}

Expected<std::string> stringMember(const nlohmann::json& object, const std::string& key)
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return makeUnexpected(decodingError(key, "a string"));
    return found->get<std::string>();
}

Expected<double> numberMember(const nlohmann::json& object, const std::string& key)
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return makeUnexpected(decodingError(key, "a number"));
    return found->get<double>();
}

}  // namespace

std::optional<int64_t> DesktopSyncBatchStatusInsufficientDiskSpaceDetails::spaceToResumeSync() const
{
    int64_t sum = 0;
    int64_t result = 0;
    if (__builtin_add_overflow(download, reserve, &sum) || __builtin_sub_overflow(sum, avail, &result))
        return std::nullopt;
    return result;
}

std::optional<int64_t> DesktopSyncBatchStatusLowDiskSpaceDetails::minSpaceToResumeSync() const
{
    double wanted = std::trunc((1.0 - threshold) * static_cast<double>(total));
    if (!std::isfinite(wanted) || wanted >= 9.2e18 || wanted <= -9.2e18)
        return std::nullopt;
    int64_t result = 0;
    if (__builtin_sub_overflow(static_cast<int64_t>(wanted), avail, &result))
        return std::nullopt;
    return result;
}

Expected<DesktopSyncBatchStatus> DesktopSyncBatchStatus::statusWithParams(const nlohmann::json& params)
{
    if (!params.is_object())
        return makeUnexpected(Error::make(kErrorDomain, -1, "The batch status is not an object"));
    DesktopSyncBatchStatus status;
    status.header.batchId = TRY(integerMember(params, "batch_id"));
    status.header.syncStatus = offlineServiceSyncStatusFromRawValue(TRY(stringMember(params, "status")));
    status.header.skips = TRY(integerMember(params, "skips"));
    status.header.startTime = TRY(stringMember(params, "start_time"));
    status.header.endTime = TRY(stringMember(params, "end_time"));
    auto details = [&]() -> Expected<nlohmann::json> {
        auto found = params.find("details");
        if (found == params.end() || !found->is_object())
            return makeUnexpected(decodingError("details", "an object"));
        return *found;
    };
    if (status.header.syncStatus == OfflineServiceSyncStatus::insufficient_disk_space) {
        auto object = TRY(details());
        DesktopSyncBatchStatusInsufficientDiskSpaceDetails space;
        space.avail = TRY(integerMember(object, "avail"));
        space.download = TRY(integerMember(object, "download"));
        space.reserve = TRY(integerMember(object, "reserve"));
        status.insufficientDiskSpaceDetails = space;
    }
    if (status.header.syncStatus == OfflineServiceSyncStatus::low_disk_space) {
        auto object = TRY(details());
        DesktopSyncBatchStatusLowDiskSpaceDetails space;
        space.threshold = TRY(numberMember(object, "threshold"));
        space.avail = TRY(integerMember(object, "avail"));
        space.total = TRY(integerMember(object, "total"));
        status.lowDiskSpaceDetails = space;
    }
    return status;
}
