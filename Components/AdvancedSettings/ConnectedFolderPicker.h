// The rules of the folder picker that asks where in the cloud a local folder is to be connected: which
// folders of the mounted drives may receive it, the folder the picker opens in, the check when the user
// confirms (every rule again, so a typed path is held to them too) and the drive and path inside its
// volume that a choice maps to. The dialog itself is UI/Settings/Advanced/ConnectedFolderPickerDialog.
//
// Paths: a mount point is a local path and is compared letter for letter; the cloud part of a path
// ("/Shared", a connected cloud folder) is compared ignoring case, as the cloud does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Common/Models/Drive.h"

// Queue: main (the collaborators are read at each question; nothing is cached).
class ConnectedFolderPicker {
public:
    using Drives = std::vector<std::shared_ptr<const Drive>>;
    struct Collaborators {
        std::function<Drives()> mountedDrives;
        // Whether the cloud path is already the cloud folder of one of the drive's connected folders.
        std::function<bool(const std::string& cloudPath, const Drive& drive)> isConnectedCloudFolder;
        // Whether the drive's cloud configuration allows connected folders (none: allowed).
        std::function<bool(const Drive& drive)> isConnectedFoldersEnabledForDrive;
    };
    // The drive and the folder's path inside the drive's volume.
    using Choice = std::pair<std::shared_ptr<const Drive>, std::string>;

    // Where the picker opens without exactly one mounted drive.
    static constexpr const char* kDefaultDirectory = "/Volumes";

    explicit ConnectedFolderPicker(Collaborators collaborators, std::string defaultDirectory = kDefaultDirectory);

    // The folder the picker opens in: the one mounted drive's private home (its start path empty) or its
    // mount point; the default directory with none or several.
    std::string initialDirectory() const;
    // Whether the folder can be chosen (greyed out otherwise).
    bool shouldEnable(const std::string& path) const;
    // The confirmation's check: every rule of shouldEnable again; the refusal's text otherwise.
    std::optional<std::string> validate(const std::string& path) const;
    // The drive and path inside its volume a confirmed folder maps to; none outside every mounted drive.
    // The cloud's root and its "/Private" folder map to the user's private folder.
    std::optional<Choice> choice(const std::string& path) const;

    // Path helpers. Whether `path` lies in `base`, component by component ("/" counting as one); a path lies
    // in itself, every path in "". ignoringCase: compare components ignoring letter case.
    static bool liesIn(const std::string& path, const std::string& base, bool ignoringCase);
    // The path inside the drive's volume: the path less the mount point's characters when it lies in it.
    static std::string insideVolume(const std::string& path, const Drive& drive);
    static std::string privateHome(const Drive& drive);

private:
    std::shared_ptr<const Drive> driveOf(const std::string& path) const;
    bool allowsConnectedFolders(const Drive& drive) const;

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const std::string m_defaultDirectory;
};
