// The base of every event posted on the in-process event bus. Events are plain immutable objects of
// distinct types, shared as std::shared_ptr<const OVEvent>; a type may derive from another (the drive
// events from one drive-service event), and listeners registered for a base type receive derived ones.
#pragma once

#include <string>

class OVEvent {
public:
    virtual ~OVEvent() = default;

    // For logs: the event's type name unless a type says more.
    virtual std::string description() const;
};
