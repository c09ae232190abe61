// The user's "Exit": with a connected drive the quit alert comes first ("Quitting will disconnect all
// drives.", or the pending-uploads text naming the drive and its count, or the total of several drives);
// its "Disconnect and quit application" ends the application through the shell's termination, which
// unmounts the drives, and "Cancel" (or the alert closed unanswered) keeps it running. Without a
// connected drive the application ends at once. A termination the user did not ask for (a signal, the
// end of the session) never comes here, so it never waits on an alert.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class AlertDisplay;

// Stateless. Main queue only.
class AppUserQuit {
public:
    // Drive name -> unsynced files (above zero) of each connected drive; none when no drive is connected.
    using UnsyncedFilesOfConnectedDrives = std::function<std::optional<std::map<std::string, std::uint64_t>>()>;

    // `alerts` may be null (no windows): the application then ends without asking.
    static void quit(const UnsyncedFilesOfConnectedDrives& unsyncedFiles, const std::shared_ptr<AlertDisplay>& alerts,
                     const std::function<void()>& terminate);
};
