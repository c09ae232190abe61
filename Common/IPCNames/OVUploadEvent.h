// Calls to and notifications of the upload service; three of the calls are made only inside the
// application, through its local calls dispatcher.
#pragma once

#include <string_view>

// Stateless name table.
struct OVUploadEvent {
    static constexpr std::string_view didReceiveInitialProgress = "upload_didReceiveInitialProgress";
    static constexpr std::string_view didReceiveProgress = "upload_didReceiveProgress";
    static constexpr std::string_view loadUploadFailures = "upload_loadUploadFailures";
    static constexpr std::string_view loadAllScheduledUploads = "upload_loadAllScheduledUploads";
    static constexpr std::string_view loadAllRecentlyUploaded = "upload_loadAllRecentlyUploaded";
    static constexpr std::string_view didStartUploading = "upload_didStartUploading";
    static constexpr std::string_view didFinishUploading = "upload_didFinishUploading";
    static constexpr std::string_view uploadCreated = "upload_uploadCreated";
    static constexpr std::string_view retryUpload = "upload_retryUpload";
    static constexpr std::string_view fetchInitialState = "upload_fetchInitialState";
    static constexpr std::string_view migratedFiles = "upload_migratedFiles";
    static constexpr std::string_view skippedFiles = "upload_skipped_files";
    static constexpr std::string_view skippedFilesRemoved = "upload_skipped_files_removed";
    // The Finder extension treats every name that begins with this value as an upload status.
    static constexpr std::string_view status = "upload_status";
};
