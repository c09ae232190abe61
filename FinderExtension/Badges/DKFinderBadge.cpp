/*
 * Turns a sync-path status into a badge identifier, and an identifier into its emblem, label key
 * and English label. The last three read the same constant table through one linear search, and
 * answer with an empty string when no row matches.
 */
#include "FinderExtension/Badges/DKFinderBadge.h"

#include <array>

namespace {

struct Row {
    std::string_view badge;
    const char* emblem;
    const char* labelKey;
    const char* label;
};

// The synced and connected-folder rows share one emblem, so an emblem name alone does not tell
// which badge is meant; the identifier does.
constexpr std::array<Row, 7> kRows = {{
    {DKBadgeUploading, "orvane-badge-upload", "statusUpload", "Status upload"},
    {DKBadgeSyncing, "orvane-badge-sync", "statusSync", "Sync in progress"},
    {DKBadgeSynced, "orvane-badge-checkmark", "statusCheck", "Synced for offline access"},
    {DKBadgePartiallySynced, "orvane-badge-partially-sync", "statusPartiallySync",
     "Partially synced for offline access"},
    {DKBadgeError, "orvane-badge-error", "statusError", "Skipped"},
    {DKBadgeVortiqSynced, "orvane-badge-vortiq-synced", "statusVortiqSync", "Stored in Vortiq"},
    {DKBadgeConnectedFolder, "orvane-badge-checkmark", "statusConnectedFolder", "Connected folder"},
}};

const Row* rowOf(std::string_view badge)
{
    for (const auto& row : kRows)
        if (row.badge == badge)
            return &row;
    return nullptr;
}

}  // namespace

// Statuses 0, 3 and 8 have no case and fall to the empty badge, as does a number out of range.
std::string_view DKFinderBadge::badgeIdentifierForSyncPathStatus(int status)
{
    switch (status) {
    case 1:
    case 4:
    case 12:
        return DKBadgeSynced;
    case 2:
    case 5:
    case 10:
    case 11:
        return DKBadgeSyncing;
    case 6:
    case 7:
        return DKBadgeError;
    case 9:
        return DKBadgePartiallySynced;
    default:
        return DKBadgeEmpty;
    }
}

// Differs from the syncing badge's set: 3 counts as progress but has no badge, while 10 and 11
// show the syncing badge without counting.
bool DKFinderBadge::isProgressSyncPathStatus(int status) { return status == 2 || status == 3 || status == 5; }

std::string DKFinderBadge::emblemName(std::string_view badge)
{
    auto row = rowOf(badge);
    return row ? row->emblem : "";
}

std::string DKFinderBadge::labelKey(std::string_view badge)
{
    auto row = rowOf(badge);
    return row ? row->labelKey : "";
}

std::string DKFinderBadge::defaultLabel(std::string_view badge)
{
    auto row = rowOf(badge);
    return row ? row->label : "";
}
