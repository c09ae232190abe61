// What the host shows the user about an upload's outcome: one UploadStatus at a time, handed to the
// host's UploadStatusPresenter. A case with associated values, as a record: `base` names the case and
// only that case's fields are set (the others stay empty or zero). Handed over by value; it has no
// equality or stored form of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace upload {

struct UploadStatus {
    enum class Case {
        conflict,            // path, conflictPath
        uploadFailed,        // filename
        createFailed,        // filename
        outOfSizeLimit,      // size: the cloud's limit exactly as its configuration gives it
        invalidParent,       // path
        cancelled,
        fileLocked,
        permissionDenied,
        outOfSpace,
        noConnection,
        excludedExtension,
        activeDatabaseFile,
        tooManyRequests,
        unknown,
    };

    Case base = Case::unknown;
    std::string path{};
    std::string conflictPath{};
    std::string filename{};
    std::int64_t size = 0;

    static UploadStatus conflict(std::string path, std::string conflictPath)
    {
        UploadStatus status{Case::conflict};
        status.path = std::move(path);
        status.conflictPath = std::move(conflictPath);
        return status;
    }
    static UploadStatus uploadFailed(std::string filename) { return withFilename(Case::uploadFailed, std::move(filename)); }
    static UploadStatus createFailed(std::string filename) { return withFilename(Case::createFailed, std::move(filename)); }
    static UploadStatus outOfSizeLimit(std::int64_t size)
    {
        UploadStatus status{Case::outOfSizeLimit};
        status.size = size;
        return status;
    }
    static UploadStatus invalidParent(std::string path)
    {
        UploadStatus status{Case::invalidParent};
        status.path = std::move(path);
        return status;
    }
    static UploadStatus cancelled() { return UploadStatus{Case::cancelled}; }
    static UploadStatus fileLocked() { return UploadStatus{Case::fileLocked}; }
    static UploadStatus permissionDenied() { return UploadStatus{Case::permissionDenied}; }
    static UploadStatus outOfSpace() { return UploadStatus{Case::outOfSpace}; }
    static UploadStatus noConnection() { return UploadStatus{Case::noConnection}; }
    static UploadStatus excludedExtension() { return UploadStatus{Case::excludedExtension}; }
    static UploadStatus activeDatabaseFile() { return UploadStatus{Case::activeDatabaseFile}; }
    static UploadStatus tooManyRequests() { return UploadStatus{Case::tooManyRequests}; }
    static UploadStatus unknown() { return UploadStatus{Case::unknown}; }

private:
    static UploadStatus withFilename(Case base, std::string filename)
    {
        UploadStatus status{base};
        status.filename = std::move(filename);
        return status;
    }
};

// The case's name as written above ("conflict", "uploadFailed", ...), for logs and the host's tables.
std::string_view toString(UploadStatus::Case base);

}  // namespace upload
