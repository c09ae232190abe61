/*
 * Builds the record of one upload attempt, a failure being a success whose flag and reason are
 * then changed, and compares records by path alone.
 */
#include "Services/UploadService/DKUploadResult.h"

#include "Common/FileManager/PathPredicates.h"

DKUploadResult DKUploadResult::successWithPath(std::string path, Clock::time_point timestamp, std::optional<std::string> entryId,
                                               uint64_t origin, std::optional<int64_t> locationId)
{
    DKUploadResult result;
    result.m_path = std::move(path);
    // Both times start equal; changingTimestamp later moves only the first.
    result.m_timestamp = result.m_originalTimestamp = timestamp;
    result.m_entryId = std::move(entryId);
    result.m_origin = origin;
    result.m_locationId = locationId;
    result.m_succesfull = true;
    return result;
}

DKUploadResult DKUploadResult::failureWithPath(std::string path, Clock::time_point timestamp, std::optional<std::string> entryId,
                                               uint64_t origin, std::optional<int64_t> locationId, int64_t reason)
{
    DKUploadResult result = successWithPath(std::move(path), timestamp, std::move(entryId), origin, locationId);
    result.m_succesfull = false;
    // The reason can be 0 for a failure too, so m_succesfull is what tells it from a success.
    result.m_reason = reason;
    return result;
}

DKUploadResult DKUploadResult::changingTimestamp(Clock::time_point timestamp) const
{
    DKUploadResult copy = *this;
    copy.m_timestamp = timestamp;
    return copy;
}

bool DKUploadResult::operator==(const DKUploadResult& other) const
{
    // A new report of a file equals its earlier one whatever the reason or time, which is how
    // handleProgress finds it.
    return compareWithPath(m_path, other.m_path) == 0;
}
