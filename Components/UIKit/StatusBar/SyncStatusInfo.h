// One report of the sync-status notifier: the status value, its description, the counts of new and of all
// skipped files, and the sync error's code (0: none; 5: a missing snapshot, which has a helpdesk article). Status values: 0 uploading or syncing, 1 sync error, 2 not connected, 3 limited access, 4 sync
// disabled, 5 anything else (up to date).
#pragma once

#include <string>

struct SyncStatusInfo {
    int status = 5;
    std::string statusDescription;
    int newSkippedFiles = 0;
    int syncError = 0;
    int allSkippedFiles = 0;
};
