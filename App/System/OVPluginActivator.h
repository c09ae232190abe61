// Checks at start that the file-manager extension is where nautilus loads it and that nautilus can load
// it: the module the build makes ("OrvaneFinderSync.so") in libnautilus-extension-4's extension folder
// (nautilus 43 loads no other folder), with every library it needs found by the system's loader. The
// package installs the module; the application installs nothing and only logs the result. A run of a
// build tree, which installs nothing there, names the folder its nautilus loads the module from in
// $ORVANE_NAUTILUS_EXTENSION_DIR (scripts/run.sh names the build's, which its nautilus loads).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "Common/Shell/DKShellRunnerProtocol.h"

// Immutable after construction. Thread-safe: all methods; the check runs on the global queue.
class OVPluginActivator : public std::enable_shared_from_this<OVPluginActivator> {
public:
    // The module's file name as the build gives it (the build passes it in; nautilus modules carry no
    // "lib" prefix).
    static constexpr const char* kModuleName =
#ifdef ORVANE_FINDER_MODULE_FILE_NAME
        ORVANE_FINDER_MODULE_FILE_NAME;
#else
        "OrvaneFinderSync.so";
#endif
    // Told the result on the global queue (the operation pluginActivatedWithResult).
    using Delegate = std::function<void(bool activated)>;

    // An absolute folder to look in instead of the system's extension folder.
    static constexpr const char* kExtensionFolderVariable = "ORVANE_NAUTILUS_EXTENSION_DIR";

    // The system loader's listing of a module's libraries (libc-bin's ldd), run through the shell runner.
    static constexpr const char* kLibraryListProgram = "/usr/bin/ldd";

    // extensionFolder: libnautilus-extension-4's extension folder of this build unless given; shellRunner:
    // a DKShellCommandRunner unless given.
    static std::shared_ptr<OVPluginActivator> create(Delegate delegate = nullptr,
                                                      std::filesystem::path extensionFolder = defaultExtensionFolder(),
                                                      std::shared_ptr<DKShellRunnerProtocol> shellRunner = nullptr);

    // Starts the check on the global queue and answers true at once; logs "activating OrvaneFinderSync
    // extension successful." or "... failed." and tells the delegate.
    bool activateFinderExtension();
    // Nautilus loads its extensions itself at start: there is no daemon to start. Always false.
    bool ensurePluginKitDaemonIsRunning() { return false; }
    // True when the module is a regular file (not a link) in the extension folder and the system's loader
    // finds every library it needs (a module that nautilus cannot open is no activated extension); logs
    // the libraries it does not find.
    bool activateFinderPluginCommand() const;

    // The folder $ORVANE_NAUTILUS_EXTENSION_DIR names when it is absolute, else systemExtensionFolder().
    static std::filesystem::path defaultExtensionFolder();
    // libnautilus-extension-4's extension folder of this build, where the package installs the module.
    static std::filesystem::path systemExtensionFolder();
    const std::filesystem::path& finderExtensionBinaryPath() const { return m_finderExtensionBinaryPath; }

    OVPluginActivator(Delegate delegate, std::filesystem::path extensionFolder,
                      std::shared_ptr<DKShellRunnerProtocol> shellRunner = nullptr);

private:
    // Set once in the constructor.
    const std::shared_ptr<DKShellRunnerProtocol> m_shellCommandRunner;
    const Delegate m_delegate;
    const std::filesystem::path m_finderExtensionBinaryPath;
};
