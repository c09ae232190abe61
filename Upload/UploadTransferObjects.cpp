// Transfer-object helpers.
#include "Upload/UploadTransferObjects.h"

#include <algorithm>
#include <cctype>

namespace upload {

// Builds the host-facing file records, copies them under a new path and looks up headers in an
// HTTP answer. Without attributes a record's date and size stay empty, so a missing size differs
// from a size of 0.
FileDTO FileDTO::make(std::optional<std::string> groupId, std::string entryId, std::string path, std::string versionPath,
                      const std::optional<FileAttributes>& attributes)
{
    FileDTO file{std::move(groupId), std::move(entryId), std::move(path), std::move(versionPath), {}, {}};
    if (attributes) {
        file.modificationDate = secondsSince1970(attributes->modifiedDate);
        file.size = attributes->fileSize;
    }
    return file;
}

FileDTO FileDTO::updating(std::string newPath) const
{
    auto copy = *this;
    copy.path = std::move(newPath);
    return copy;
}

std::optional<std::string> HttpResponse::header(std::string_view name) const
{
    // The cast to unsigned char matters, because std::tolower is undefined for negative char
    // values.
    auto lower = [](std::string_view text) {
        std::string result(text);
        std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
        return result;
    };
    auto wanted = lower(name);
    // Keys differing only in letter case are separate map entries; the first in map order wins.
    for (const auto& [key, value] : headers)
        if (lower(key) == wanted)
            return value;
    return std::nullopt;
}

}  // namespace upload
