#include "FinderExtension/Badges/DKFinderBadge.h"

#include <array>

namespace {

struct Row {
    std::string_view badge;
    const char* emblem;
    const char* labelKey;
    const char* label;
};

constexpr std::array<Row, 7> kRows = {{
    {DKFinderBadge::uploading, "orvane-badge-upload", "statusUpload", "Status upload"},
    {DKFinderBadge::syncing, "orvane-badge-sync", "statusSync", "Sync in progress"},
    {DKFinderBadge::synced, "orvane-badge-checkmark", "statusCheck", "Synced for offline access"},
    {DKFinderBadge::partiallySynced, "orvane-badge-partially-sync", "statusPartiallySync",
     "Partially synced for offline access"},
    {DKFinderBadge::error, "orvane-badge-error", "statusError", "Skipped"},
    {DKFinderBadge::vortiqSynced, "orvane-badge-vortiq-synced", "statusVortiqSync", "Stored in Vortiq"},
    {DKFinderBadge::connectedFolder, "orvane-badge-checkmark", "statusConnectedFolder", "Connected folder"},
}};

const Row* rowOf(std::string_view badge)
{
    for (const auto& row : kRows)
        if (row.badge == badge)
            return &row;
    return nullptr;
}

}  // namespace

std::string_view DKFinderBadge::badgeIdentifierForSyncPathStatus(int status)
{
    switch (status) {
    case 1:
    case 4:
    case 12:
        return synced;
    case 2:
    case 5:
    case 10:
    case 11:
        return syncing;
    case 6:
    case 7:
        return error;
    case 9:
        return partiallySynced;
    default:
        return empty;
    }
}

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
