/*
 * Combines fixed lists of program names with the names configured for one drive into a
 * DKApplicationPolicies object. The launch-context method only fetches the drive's names and hands
 * them to the second method, which extends the refusal list with them and passes the other three
 * lists on unchanged.
 */
#include "FileSystem/Volume/Applications/DKApplicationPoliciesFactory.h"

#include "Common/LaunchContext/OVLaunchContext.h"
#include "Common/Unicode/Unicode.h"

namespace {

// Programs that read files for their own purposes (indexing, previews, thumbnails, browsing, virus
// scans, our own application): their opens must not lock a file for everyone else.
const DKApplicationPolicies::Names kRestrictedToLock = {
    "mds", "scopedbookmarkagent", "desktopserviceshelper", "com.apple.appkit.xpc.openandsavepanelservice",
    "com.apple.virtualization.virtualmachine", "orvane drive finder extension", "orvane drive", "preview",
    "google chrome", "quicklookuihelper", "quicklookuiservice", "quicklooksatellite", "externalquicklooksatellite",
    "com.apple.quicklook.thumbnailsagent", "safari", "firefox", "opera", "sophosscand", "finder",
    // Linux names of the same programs, and of the desktop's indexer, file manager and thumbnailers.
    "orvaneconnect", "nautilus", "firefox-esr", "firefox-bin", "chrome", "google-chrome", "google-chrome-stable",
    "chromium", "opera-stable", "tracker-miner-fs-3", "tracker-extract-3", "gnome-desktop-thumbnailer",
    "totem-video-thumbnailer", "evince-thumbnailer", "gdk-pixbuf-thumbnailer",
};

// Asked separately from kRestrictedToLock, so a name in one list implies nothing for the other:
// "externalquicklooksatellite" stands in both, "quicklookd" only here.
const DKApplicationPolicies::Names kRestrictedToOpen = {
    "quicklookd", "externalquicklooksatellite", "com.apple.appkit.xpc.openandsavepanelservice", "sophosscand",
};

// Matched as whole names; a program whose name carries a version needs an entry in the prefix list
// below.
const DKApplicationPolicies::Names kReadOnlyWarningProcesses = {
    "microsoft word", "microsoft powerpoint", "microsoft excel", "microsoft outlook", "microsoft onenote", "pages",
    "numbers", "keynote", "adobe photoshop", "adobe illustrator", "adobe indesign", "adobeacrobat", "adobereader",
    "dreamweaver", "revu", "autocad", "vectorworks", "sketchup",
    // The office suite's process on Linux.
    "soffice.bin",
};

const DKApplicationPolicies::Names kReadOnlyWarningProcessesPrefixes = {
    "adobe indesign", "adobe photoshop", "adobe illustrator",
};

}  // namespace

std::shared_ptr<DKApplicationPolicies> DKApplicationPoliciesFactory::applicationsPoliciesWithLaunchContext(
    OVLaunchContext& launchContext, const std::string& drivePreferencesKey)
{
    return applicationsPoliciesWithExternalProcessesRestrictedToOpen(
        launchContext.getExternalProcessesRestrictedToOpenWithDriveKey(drivePreferencesKey));
}

std::shared_ptr<DKApplicationPolicies> DKApplicationPoliciesFactory::applicationsPoliciesWithExternalProcessesRestrictedToOpen(
    const std::vector<std::string>& externalProcessesRestrictedToOpen)
{
    // A copy, because the constant is shared: names added for one mount must not reach the next.
    auto restrictedToOpen = kRestrictedToOpen;
    // policyName lower-cases the program's name before the look-up, so the configured names must
    // be lower-cased too: "MyTool" is stored as "mytool" and then matches /opt/MyTool. Since
    // policyName also drops the folders, only a bare file name can match. A name already in the
    // fixed list changes nothing in the set.
    for (const auto& name : externalProcessesRestrictedToOpen)
        if (!name.empty())
            restrictedToOpen.insert(Unicode::lowercased(name));
    return DKApplicationPolicies::applicationPoliciesWithRestrictedToLockPolicies(
        kRestrictedToLock, std::move(restrictedToOpen), kReadOnlyWarningProcesses, kReadOnlyWarningProcessesPrefixes);
}
