// Record identities and status names.
#include "Upload/UploadRecords.h"

#include <array>

#include "Upload/UploadPaths.h"

namespace upload {
namespace {
constexpr std::array<std::string_view, 3> kUploadingStatusNames = {"started", "waiting", "paused"};
constexpr std::array<std::string_view, 4> kPreparedStatusNames = {"pending", "throttled", "ready", "failed"};
}  // namespace

std::string RecentUpload::id() const { return lowercasedPath(path); }
std::string SkippedFile::id() const { return lowercasedPath(path); }
std::string UploadingFile::id() const { return lowercasedPath(path); }

std::string_view toString(UploadingFileStatus status) { return kUploadingStatusNames[static_cast<std::size_t>(status)]; }

std::optional<UploadingFileStatus> uploadingFileStatusFromString(std::string_view text)
{
    for (std::size_t index = 0; index < kUploadingStatusNames.size(); ++index)
        if (kUploadingStatusNames[index] == text)
            return static_cast<UploadingFileStatus>(index);
    return std::nullopt;
}

std::string_view toString(PreparedUploadStatus status) { return kPreparedStatusNames[static_cast<std::size_t>(status)]; }

void to_json(nlohmann::json& json, PreparedUploadStatus status) { json = toString(status); }

void from_json(const nlohmann::json& json, PreparedUploadStatus& status)
{
    if (json.is_string())
        for (std::size_t index = 0; index < kPreparedStatusNames.size(); ++index)
            if (kPreparedStatusNames[index] == json.get<std::string>()) {
                status = static_cast<PreparedUploadStatus>(index);
                return;
            }
    throw nlohmann::json::other_error::create(501, "unknown prepared upload status", &json);
}

PreparedUpload PreparedUpload::with(PreparedUploadStatus newStatus, std::optional<Date> modifiedDate) const
{
    auto copy = *this;
    copy.status = newStatus;
    if (modifiedDate)
        copy.attributes.modifiedDate = *modifiedDate;
    return copy;
}

}  // namespace upload
