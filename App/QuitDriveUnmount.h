// The drives' unmount when the application quits: every mounted drive is disconnected (each keeps its
// reconnect choice for the next launch), then the termination is answered once, by the last drive's
// answer or by a time limit.
#pragma once

#include <chrono>
#include <memory>

class DKDriveConnector;
class DKDrivesService;
class OrvaneApplication;

// Stateless. Main queue: every method.
class QuitDriveUnmount {
public:
    // How long the quit waits for the drives to unmount before it ends the application anyway.
    static constexpr auto kUnmountAtQuitLimit = std::chrono::seconds(60);

    // Disconnects the mounted drives of `drivesService` through `connector`, then answers `application`'s
    // termination (which must outlive the answer).
    static void unmountDrivesAndTerminate(DKDrivesService& drivesService, const std::shared_ptr<DKDriveConnector>& connector,
                                          OrvaneApplication* application);
};
