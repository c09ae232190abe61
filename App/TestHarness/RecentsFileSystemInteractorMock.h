// The test harness's file system behind the home tab's recent files: every file exists exactly when the
// scenario's "collaborationScenario" "enabled" is true (false when missing or not a boolean), and a file
// to open or to show is handed to the harness's opener (by default it is logged) instead of the mount or
// the desktop.
#pragma once

#include <functional>
#include <string>

#include "Components/Recents/RecentsActions.h"

class OVTestScenario;

// Thread-safe: all methods (the flag is set once; the opener must be callable from any thread).
class RecentsFileSystemInteractorMock final : public RecentsFileSystemInteractor {
public:
    using Opener = std::function<void(const std::string& path, const Drive& drive)>;

    // opener: none logs the path.
    explicit RecentsFileSystemInteractorMock(const OVTestScenario& scenario, Opener opener = {});

    bool fileExists(const std::string& path, const Drive& drive) override;
    // The path goes to the opener; true.
    bool openFile(const std::string& path, const Drive& drive) override;
    // The same as openFile: nothing is shown.
    bool showInFileManager(const std::string& path, const Drive& drive) override;

private:
    // Set once in the constructor.
    const bool m_filesExist;
    const Opener m_opener;
};
