#include "Services/UploadService/UploadEntry.h"

namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;

std::unexpected<Error> dataError(const std::string& text)
{
    return makeUnexpected(Error::make(UploadEntry::kErrorDomain, 4864, text));
}

}  // namespace

std::optional<UploadFailureReason> UploadFailureReason::fromRawValue(int64_t raw)
{
    if (raw < 0 || raw > kMaximum)
        return std::nullopt;
    return UploadFailureReason(raw);
}

const char* UploadState::baseName(Base base)
{
    switch (base) {
    case Base::transfering:
        return "transfering";
    case Base::transfered:
        return "transfered";
    case Base::failed:
        return "failed";
    }
    return "";
}

nlohmann::json UploadState::toJSON() const
{
    nlohmann::json json{{"base", baseName(m_base)}};
    if (m_base == Base::transfering)
        json["progress"] = m_progress;
    else if (m_base == Base::failed && m_reason)
        json["reason"] = m_reason->rawValue();
    return json;
}

Expected<UploadState> UploadState::fromJSON(const nlohmann::json& json)
{
    if (!json.is_object() || !json.contains("base") || !json["base"].is_string())
        return dataError("An upload state needs its \"base\".");
    auto base = json["base"].get<std::string>();
    if (base == "transfered")
        return transfered();
    if (base == "transfering") {
        if (!json.contains("progress") || !json["progress"].is_number())
            return dataError("A transfering state needs its \"progress\".");
        return transfering(json["progress"].get<double>());
    }
    if (base == "failed") {
        if (!json.contains("reason") || !json["reason"].is_number_integer())
            return dataError("A failed state needs its \"reason\".");
        auto reason = UploadFailureReason::fromRawValue(json["reason"].get<int64_t>());
        if (!reason)
            return dataError("Not an upload failure reason: " + json["reason"].dump());
        return failed(*reason);
    }
    return dataError("Not an upload state: " + base);
}

std::shared_ptr<const UploadEntry> UploadEntry::pendingItemWithPath(std::string path, std::string driveId, Clock::time_point timestamp)
{
    return std::shared_ptr<const UploadEntry>(new UploadEntry(std::move(path), std::move(driveId), UploadState::transfering(0), timestamp));
}

std::shared_ptr<const UploadEntry> UploadEntry::transferingWithPath(std::string path, std::string driveId, int64_t bytesTransfered,
                                                                    int64_t bytesToTransfer, Clock::time_point timestamp)
{
    double progress = bytesToTransfer == 0 ? 0 : static_cast<double>(bytesTransfered) / static_cast<double>(bytesToTransfer);
    return std::shared_ptr<const UploadEntry>(
        new UploadEntry(std::move(path), std::move(driveId), UploadState::transfering(progress), timestamp));
}

std::shared_ptr<const UploadEntry> UploadEntry::failedItemWithPath(std::string path, std::string driveId, int64_t reason,
                                                                   Clock::time_point timestamp)
{
    auto value = UploadFailureReason::fromRawValue(reason).value_or(*UploadFailureReason::fromRawValue(0));
    return std::shared_ptr<const UploadEntry>(
        new UploadEntry(std::move(path), std::move(driveId), UploadState::failed(value), timestamp));
}

std::shared_ptr<const UploadEntry> UploadEntry::transferedItemWithPath(std::string path, std::string driveId, Clock::time_point timestamp)
{
    return std::shared_ptr<const UploadEntry>(new UploadEntry(std::move(path), std::move(driveId), UploadState::transfered(), timestamp));
}

nlohmann::json UploadEntry::toJSON() const
{
    auto seconds = std::chrono::duration<double>(m_timestamp.time_since_epoch()).count() - kSecondsFrom1970To2001;
    return {{"path", m_path}, {"driveId", m_driveId}, {"state", m_state.toJSON()}, {"timestamp", seconds}};
}

Expected<std::shared_ptr<const UploadEntry>> UploadEntry::fromJSON(const nlohmann::json& json)
{
    if (!json.is_object())
        return dataError("An upload entry is an object.");
    for (const auto* key : {"path", "driveId"})
        if (!json.contains(key) || !json[key].is_string())
            return dataError(std::string("An upload entry needs its \"") + key + "\".");
    if (!json.contains("timestamp") || !json["timestamp"].is_number())
        return dataError("An upload entry needs its \"timestamp\".");
    if (!json.contains("state"))
        return dataError("An upload entry needs its \"state\".");
    auto state = UploadState::fromJSON(json["state"]);
    if (!state)
        return makeUnexpected(state.error());
    auto since1970 = std::chrono::duration<double>(json["timestamp"].get<double>() + kSecondsFrom1970To2001);
    auto timestamp = Clock::time_point(std::chrono::duration_cast<Clock::duration>(since1970));
    return std::shared_ptr<const UploadEntry>(
        new UploadEntry(json["path"].get<std::string>(), json["driveId"].get<std::string>(), *state, timestamp));
}
