// The stand-in engine's sync of one drive with the cloud, through our cloud client with the drive's token:
// each subscribed (offline) folder below the drive's offline folder, minus its excluded paths (whose local
// copies are removed, the cloud keeping them), and each
// connected folder, both ways (its cloud folder made when the cloud has none). What both sides held at the last batch is kept in the drive's mirror record,
// so a file gone from one side since is removed from the other, and a side that changed since is copied
// over the other (the cloud's side when both changed). A download comes range by range into a partial file
// that replaces the local copy only once whole; one that fails leaves the pair out of step, so the next
// batch tries again. An upload the cloud refuses becomes a skip with the
// engine's skip code for the refusal; it is tried again at the next batch. A folder no longer subscribed
// loses its local copies that are still in step with the cloud.
#pragma once

#include <nlohmann/json.hpp>

// Stateless; thread-safe (each batch makes its own client).
class FakeSyncCloudMirror {
public:
    // The engine's skip codes for the cloud's refusals of an upload.
    static int skipCodeForStatus(int httpStatus);
    // One batch, with the arguments of FakeSyncEngine::Options::runBatch; also reads the control record
    // (the program's control file): {"disk_full": true} ends the batch short of space before any
    // download ("insufficient_disk_space"); {"add_skips": [{"drive_id", "path", "skip_code"}]} lists those
    // paths among the drive's skips as well.
    static nlohmann::json runBatch(const std::string& driveId, const nlohmann::json& drive, const nlohmann::json& subscriptions,
                                   const nlohmann::json& connected, nlohmann::json& mirror, const nlohmann::json& control);
    // The engine ends: from now on no batch waits for the cloud (the one under way, and any later one, takes
    // each request still unanswered as not answered), so that its end does not wait for a stalled service.
    // Process-wide, for good.
    static void stopWaiting();
};
