// The projectors of the host's lists: prepared uploads (what survives a restart), skipped files,
// uploading files and recently uploaded files. None holds state.
#pragma once

#include "CQRS/Projector.h"
#include "Upload/UploadRecords.h"

namespace upload {

// Queue: "com.orvane.uploadPreparedProjectorQueue".
class PreparedUploadsProjector final : public cqrs::Projector<PreparedUpload> {
public:
    Expected<std::optional<PreparedUpload>> produce(const cqrs::EventPtr& event) override;
    Expected<cqrs::Projection<PreparedUpload>> project(const cqrs::EventPtr& event, const PreparedUpload& row) override;
};

// Rows keyed by the path in lower case; folder events reach every row of the folder.
class SkippedFilesProjector final : public cqrs::Projector<SkippedFile> {
public:
    std::optional<Matcher> matcher(const cqrs::EventPtr& event) override;
    Expected<std::optional<SkippedFile>> produce(const cqrs::EventPtr& event) override;
    Expected<cqrs::Projection<SkippedFile>> project(const cqrs::EventPtr& event, const SkippedFile& row) override;
};

class UploadingFilesProjector final : public cqrs::Projector<UploadingFile> {
public:
    std::optional<Matcher> matcher(const cqrs::EventPtr& event) override;
    Expected<std::optional<UploadingFile>> produce(const cqrs::EventPtr& event) override;
    Expected<cqrs::Projection<UploadingFile>> project(const cqrs::EventPtr& event, const UploadingFile& row) override;
};

class RecentlyUploadedProjector final : public cqrs::Projector<RecentUpload> {
public:
    std::optional<Matcher> matcher(const cqrs::EventPtr& event) override;
    Expected<std::optional<RecentUpload>> produce(const cqrs::EventPtr& event) override;
    Expected<cqrs::Projection<RecentUpload>> project(const cqrs::EventPtr& event, const RecentUpload& row) override;
};

}  // namespace upload
