// Which connectivity facts an observer of the connection monitor is told about: an option set over one
// integer.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>

// Value type.
class ConnectionObservationOptions {
public:
    constexpr ConnectionObservationOptions() = default;
    // Keeps the bits as given, without masking them to the named options: 16 makes a set that is
    // not empty yet lies outside all, since 15 & 16 is 0. Because it is explicit, the braces in
    // {1} below pick this constructor and not the list one.
    constexpr explicit ConnectionObservationOptions(int rawValue) : m_rawValue(rawValue) {}
    // Repeated or overlapping members do no harm, as bits are ORed: syncAvailability with
    // connectionQuality gives 2 | 8 = 10, and an empty list leaves 0.
    constexpr ConnectionObservationOptions(std::initializer_list<ConnectionObservationOptions> members)
    {
        for (auto member : members)
            m_rawValue |= member.m_rawValue;
    }

    static const ConnectionObservationOptions domainsConnection;      // 1: any drive's connection state
    static const ConnectionObservationOptions syncAvailability;       // 2
    static const ConnectionObservationOptions interfaceAvailability;  // 4
    static const ConnectionObservationOptions connectionQuality;      // 8: any drive's quality
    static const ConnectionObservationOptions internetConnection;     // 6: sync or interface
    static const ConnectionObservationOptions all;                    // 15

    constexpr int rawValue() const { return m_rawValue; }
    constexpr bool isEmpty() const { return m_rawValue == 0; }
    // Every member of `other` is in this set.
    constexpr bool contains(ConnectionObservationOptions other) const { return (m_rawValue & other.m_rawValue) == other.m_rawValue; }
    // The empty set is a subset of every set. Direction matters for combined options: 2 is a
    // subset of 6, but 6 is not one of 2.
    constexpr bool isSubset(ConnectionObservationOptions of) const { return of.contains(*this); }
    constexpr bool isSuperset(ConnectionObservationOptions of) const { return contains(of); }
    // One shared bit makes this false: 2 and 6 are not disjoint, although 2 does not contain 6.
    // The empty set is disjoint with every set, itself included.
    constexpr bool isDisjoint(ConnectionObservationOptions with) const { return (m_rawValue & with.m_rawValue) == 0; }

    constexpr ConnectionObservationOptions unionWith(ConnectionObservationOptions other) const { return ConnectionObservationOptions(m_rawValue | other.m_rawValue); }
    constexpr ConnectionObservationOptions intersection(ConnectionObservationOptions other) const { return ConnectionObservationOptions(m_rawValue & other.m_rawValue); }
    constexpr ConnectionObservationOptions symmetricDifference(ConnectionObservationOptions other) const { return ConnectionObservationOptions(m_rawValue ^ other.m_rawValue); }
    constexpr ConnectionObservationOptions subtracting(ConnectionObservationOptions other) const { return ConnectionObservationOptions(m_rawValue & ~other.m_rawValue); }

    constexpr void insert(ConnectionObservationOptions member) { m_rawValue |= member.m_rawValue; }
    // Clears whichever of the member's bits are present, even if only some are: removing
    // internetConnection (6) from 10 leaves 8.
    constexpr void remove(ConnectionObservationOptions member) { m_rawValue &= ~member.m_rawValue; }
    constexpr void update(ConnectionObservationOptions with) { insert(with); }
    constexpr void subtract(ConnectionObservationOptions other) { remove(other); }

    constexpr bool operator==(const ConnectionObservationOptions&) const = default;

private:
    int m_rawValue = 0;
};

// Defined after the class because a constexpr object needs its complete type; inline lets several
// source files include the header.
inline constexpr ConnectionObservationOptions ConnectionObservationOptions::domainsConnection{1};
inline constexpr ConnectionObservationOptions ConnectionObservationOptions::syncAvailability{2};
inline constexpr ConnectionObservationOptions ConnectionObservationOptions::interfaceAvailability{4};
inline constexpr ConnectionObservationOptions ConnectionObservationOptions::connectionQuality{8};
inline constexpr ConnectionObservationOptions ConnectionObservationOptions::internetConnection{6};
// The sum 1 + 2 + 4 + 8, written out by hand, so a new option's bit has to be added here as well.
inline constexpr ConnectionObservationOptions ConnectionObservationOptions::all{15};

template <>
struct std::hash<ConnectionObservationOptions> {
    // Hashes the one field that equality compares, so equal sets hash alike.
    std::size_t operator()(ConnectionObservationOptions options) const noexcept { return std::hash<int>()(options.rawValue()); }
};

using OVConnectionObservationOptions = ConnectionObservationOptions;
