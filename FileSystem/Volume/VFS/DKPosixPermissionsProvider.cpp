/*
 * Builds an item's permission bits from up to three callbacks, then replaces the group and other
 * part with bits kept for that path. The kept bits live in one ordered map, keyed by lowercased
 * path and guarded by a mutex. Moves and removals act on a path and its whole subtree, so they
 * must be reported here, or old bits would apply to a later item of the same name.
 */
#include "FileSystem/Volume/VFS/DKPosixPermissionsProvider.h"

#include <vector>

#include "Common/Unicode/Unicode.h"

namespace {

// The chosen bits of the item at `key` (lowercased) and of every item below it.
template <typename Map>
std::vector<typename Map::iterator> itemAndBelow(Map& modes, const std::string& key)
{
    std::vector<typename Map::iterator> found;
    if (auto item = modes.find(key); item != modes.end())
        found.push_back(item);
    const std::string prefix = key.ends_with('/') ? key : key + "/";
    // Keys sharing a prefix are neighbours in the ordered map, so the scan ends at the first
    // mismatch. For "/a" the prefix "/a/" takes "/a/b" but not "/ab".
    for (auto below = modes.lower_bound(prefix); below != modes.end() && below->first.starts_with(prefix); ++below)
        found.push_back(below);
    return found;
}

}  // namespace

DKPosixPermissionsProvider::DKPosixPermissionsProvider(PermissionBlock owner, PermissionBlock group,
                                                       PermissionBlock other)
    : m_owner(std::move(owner)), m_group(std::move(group)), m_other(std::move(other))
{
}

FuseItemAttributes DKPosixPermissionsProvider::attributesWithPosixPermissions(FuseItemAttributes attributes,
                                                                               const std::string& path) const
{
    std::optional<std::uint32_t> mode;
    for (const auto* block : {&m_owner, &m_group, &m_other}) {
        if (!*block)
            continue;
        // The parts are added, not OR-ed, so they must not overlap: 0600 + 0040 + 0004 gives 0644.
        if (auto bits = (*block)(path, attributes))
            mode = mode.value_or(0) + *bits;
    }
    if (!mode)
        return attributes;
    {
        MutexLock lock(m_mutex);
        if (auto chosen = m_chosenModes.find(Unicode::lowercased(path)); chosen != m_chosenModes.end())
            mode = (*mode & ~kGroupAndOther) | chosen->second;
    }
    attributes.permissions = *mode;
    return attributes;
}

void DKPosixPermissionsProvider::keepChosenMode(const std::string& path, std::uint32_t mode, FuseItemType type)
{
    // No file on the drive is a program: a file's execute bits are not kept.
    const std::uint32_t kept = mode & kGroupAndOther & (type == FuseItemType::directory ? kGroupAndOther : ~kGroupAndOtherExecute);
    MutexLock lock(m_mutex);
    // A kept value of zero is still an entry: it clears the computed group and other bits.
    m_chosenModes.insert_or_assign(Unicode::lowercased(path), kept);
}

void DKPosixPermissionsProvider::moveChosenModes(const std::string& source, const std::string& destination)
{
    const std::string from = Unicode::lowercased(source);
    const std::string to = Unicode::lowercased(destination);
    MutexLock lock(m_mutex);
    // What the destination replaced is gone; a case-only rename keeps its own bits.
    if (from != to)
        for (auto replaced : itemAndBelow(m_chosenModes, to))
            m_chosenModes.erase(replaced);
    std::vector<std::pair<std::string, std::uint32_t>> moved;
    for (auto item : itemAndBelow(m_chosenModes, from)) {
        // Moving "/a" to "/b" turns "/a/x" into "/b" plus "/x". Erasing a map entry leaves the
        // other collected iterators valid.
        moved.emplace_back(to + item->first.substr(from.size()), item->second);
        m_chosenModes.erase(item);
    }
    for (auto& [key, bits] : moved)
        m_chosenModes.insert_or_assign(std::move(key), bits);
}

void DKPosixPermissionsProvider::forgetChosenModes(const std::string& path)
{
    MutexLock lock(m_mutex);
    for (auto item : itemAndBelow(m_chosenModes, Unicode::lowercased(path)))
        m_chosenModes.erase(item);
}
