// What the daemon's start-up object hears from the drive mounter, in the order a mount lives through.
#pragma once

#include <functional>

#include "Platform/Error.h"

class OrvaneDriveMounter;

// Called on the thread that reports the event (the mounting thread, the volume's serving thread or the
// thread that asked for the unmount). The delegate outlives the mounter's mount.
class OrvaneDriveMounterDelegate {
public:
    virtual ~OrvaneDriveMounterDelegate() = default;
    virtual void orvaneDriveMounterWillMount(OrvaneDriveMounter& mounter) = 0;
    virtual void orvaneDriveMounterDidMount(OrvaneDriveMounter& mounter) = 0;
    virtual void orvaneDriveMounterDidFailToMount(OrvaneDriveMounter& mounter, const Error& error) = 0;
    // The mounter posts "unmounted" and ends the process once `completion` is called.
    virtual void orvaneDriveMounterDidUnmount(OrvaneDriveMounter& mounter, std::function<void()> completion) = 0;
    virtual void orvaneDriveMounterWillUnmount(OrvaneDriveMounter& mounter) = 0;
    virtual void orvaneDriveMounterDidFailToUnmount(OrvaneDriveMounter& mounter, const Error& error) {}
};
