// The owner bits of a file's POSIX permissions, as the menus check them before offering to connect a
// folder.
#pragma once

// Value type.
class Permissions {
public:
    explicit Permissions(unsigned rawValue) : m_rawValue(rawValue) {}

    unsigned rawValue() const { return m_rawValue; }
    // Whether the owner may read, write and execute (enter): the bits 0o700 are all set.
    bool hasFullOwnerPermissions() const { return (m_rawValue & 0700u) == 0700u; }

private:
    unsigned m_rawValue;
};
