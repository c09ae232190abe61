// One scheduled upload as the co-editing session follows it: the document's path in the cloud, its drive
// and its state (transferring with its progress, failed with its reason, or transferred).
#pragma once

#include <chrono>
#include <string>

// Value type.
struct CollaborationUpload {
    enum class State : int { transfering = 0, failed = 1, transfered = 2 };

    std::string path;  // in the cloud
    std::string driveId;
    State state = State::transfering;
    double progress = 0;  // transfering: transferred bytes / total bytes (0 when the total is 0)
    int reason = 0;       // failed: the upload failure reason, 0 to 20
    std::chrono::system_clock::time_point timestamp;

    static CollaborationUpload transfering(std::string path, std::string driveId, double progress)
    {
        return {std::move(path), std::move(driveId), State::transfering, progress, 0, {}};
    }
    static CollaborationUpload failed(std::string path, std::string driveId, int reason)
    {
        return {std::move(path), std::move(driveId), State::failed, 0, reason, {}};
    }
    static CollaborationUpload transfered(std::string path, std::string driveId)
    {
        return {std::move(path), std::move(driveId), State::transfered, 0, 0, {}};
    }
};
