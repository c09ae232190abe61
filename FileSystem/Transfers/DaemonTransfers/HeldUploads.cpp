#include "FileSystem/Transfers/DaemonTransfers/HeldUploads.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Upload/UploadPaths.h"

bool HeldUploads::holds(const FileSystemItem& cloud, const Version& version, const UploadHandOffJournal::Send& send)
{
    // The send named what the version holds now (a copy written again since holds other bytes).
    if (send.fileSize != version.fileSize || send.modifiedSecond != static_cast<std::int64_t>(std::floor(version.modifiedSeconds)))
        return false;
    // An item without an entry id never reached the cloud; one with the replaced id is the older version.
    if (cloud.type() != FileSystemItemType::file || cloud.entryID().empty() ||
        (version.replacedEntryId && *version.replacedEntryId == cloud.entryID()))
        return false;
    if (!cloud.size() || static_cast<std::int64_t>(*cloud.size()) != send.fileSize || !cloud.modificationDate() ||
        static_cast<std::int64_t>(std::floor(*cloud.modificationDate())) != send.modifiedSecond)
        return false;
    // Made by the service after the send left (the listing gives whole seconds); a file it made before
    // is another's, or an earlier one.
    return cloud.creationDate() && std::floor(*cloud.creationDate()) >= std::floor(send.sentAt);
}

HeldUploads::Decision HeldUploads::decide(const std::vector<Version>& versions,
                                          const std::map<std::string, UploadHandOffJournal::Send>& sends, const CloudFile& cloudFile)
{
    // Each path's versions in their order, by lower-cased path: those sent by their sends, then the others.
    std::map<std::string, std::vector<const Version*>> byPath;
    for (const auto& version : versions)
        byPath[upload::lowercasedPath(version.cloudPath)].push_back(&version);
    auto sentAt = [&](const Version* version) {
        auto send = sends.find(version->id);
        return send == sends.end() ? std::numeric_limits<double>::infinity() : send->second.sentAt;
    };
    for (auto& [path, list] : byPath)
        std::stable_sort(list.begin(), list.end(), [&](const Version* a, const Version* b) { return sentAt(a) < sentAt(b); });
    Decision decision;
    for (const auto& [path, list] : byPath) {
        std::optional<FileSystemItem> cloud;
        bool asked = false;
        std::optional<std::size_t> newestHeld;
        for (std::size_t index = 0; index < list.size(); ++index) {
            auto send = sends.find(list[index]->id);
            if (send == sends.end())
                continue;  // never sent: it is resumed
            if (!asked) {
                cloud = cloudFile(list[index]->cloudPath);
                asked = true;
            }
            if (cloud && holds(*cloud, *list[index], send->second))
                newestHeld = index;
        }
        if (!newestHeld)
            continue;
        for (std::size_t index = 0; index < list.size(); ++index) {
            if (index <= *newestHeld)
                decision.dropped.insert(list[index]->id);
            else
                decision.replacedEntries[list[index]->id] = Entry{cloud->entryID(), cloud->groupID()};
        }
    }
    return decision;
}
