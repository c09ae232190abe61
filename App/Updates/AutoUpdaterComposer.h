// Builds the automatic updater over the cloud configuration, the drives and the version updater, with
// its log file ("autoupdate.log"), this build's update feed and the check interval of the launch context,
// and the handler of a version change (the file-manager module of the new version). The updater is
// returned without a delegate: the launch makes the handler its delegate and asks for the version change.
#pragma once

#include <filesystem>
#include <memory>

class AppVersionChangeHandler;
class DKCloudConfigurationService;
class DKDrivesService;
class DKShellCommandRunner;
class OVAutoUpdater;
class OVLaunchContext;
class OVVersionUpdater;

// Used once, by the application delegate's launch. Main queue.
class AutoUpdaterComposer {
public:
    // What the launch steps before built. The cloud configuration and the drives service may be none
    // (then no account allows upgrade notifications); no launch context means a Release build with the
    // default interval.
    struct Parts {
        std::shared_ptr<DKCloudConfigurationService> cloudConfigurationService;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<OVVersionUpdater> versionUpdater;  // the windows' one, else one over this build
        std::shared_ptr<OVLaunchContext> launchContext;
        std::shared_ptr<DKShellCommandRunner> shellCommandRunner;
        std::filesystem::path finderModuleFile;  // the installed file-manager module (empty: none)
    };
    struct Composed {
        std::shared_ptr<OVAutoUpdater> autoUpdater;
        std::shared_ptr<AppVersionChangeHandler> versionChangeHandler;
    };

    static Composed compose(Parts parts);
};
