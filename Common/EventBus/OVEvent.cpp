// Default text form of an event: its readable type name.
#include "Common/EventBus/OVEvent.h"

#include "Common/EventBus/OVEventType.h"

std::string OVEvent::description() const { return OVEventType::nameOf(typeid(*this)); }
