// An event type as a value: which events a registration wants (the type and every type derived from
// it) and the exact type that a throttle applies to.
#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>
#include <type_traits>

#include "Common/EventBus/OVEvent.h"

class OVEventType {
public:
    template <typename Event>
    static OVEventType of()
    {
        static_assert(std::is_base_of_v<OVEvent, Event>, "events derive from OVEvent");
        // The matcher takes a pointer: for Event = OVEvent the cast of a reference's address is the address
        // itself, which GCC then warns is compared with null.
        return OVEventType(typeid(Event), [](const OVEvent* event) { return dynamic_cast<const Event*>(event) != nullptr; });
    }
    // The exact type of an event (what a throttle is keyed by).
    static std::type_index exactTypeOf(const OVEvent& event) { return std::type_index(typeid(event)); }
    // A readable (demangled) name of a type.
    static std::string nameOf(const std::type_info& type);

    // True when the event is of this type or of a type derived from it.
    bool matches(const OVEvent& event) const { return m_matches(&event); }
    std::type_index index() const { return m_index; }
    std::string name() const;
    bool operator==(const OVEventType& other) const { return m_index == other.m_index; }

private:
    using Matcher = bool (*)(const OVEvent*);
    OVEventType(const std::type_info& type, Matcher matches) : m_index(type), m_matches(matches) {}

    std::type_index m_index;
    Matcher m_matches;
};
