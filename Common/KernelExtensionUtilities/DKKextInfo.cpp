/*
 * Builds the immutable record of one extension and renders it as text. The factory and the shorter
 * constructor derive the third-party flag from the name, then everything ends in the longer
 * constructor, which takes the flag as given.
 */
#include "Common/KernelExtensionUtilities/DKKextInfo.h"

#include <cstdio>

namespace {

// Prefix test only. A Linux module name such as "ext4" fails it and would count as third party,
// hence the constructor that takes the flag from the caller.
bool isFromPlatformMaker(const std::string& name) { return name.starts_with("com.apple"); }

}  // namespace

std::shared_ptr<DKKextInfo> DKKextInfo::infoWithKextIndex(long kextIndex, long refs, std::string address,
                                                          std::string size, std::string wired, std::string name,
                                                          std::string version, std::string uuid)
{
    return std::make_shared<DKKextInfo>(kextIndex, refs, std::move(address), std::move(size), std::move(wired),
                                        std::move(name), std::move(version), std::move(uuid));
}

// `name` is copied, not moved, because the last argument still reads it and the order in which
// arguments are evaluated is unspecified; a move could leave the test an emptied string.
DKKextInfo::DKKextInfo(long kextIndex, long refs, std::string address, std::string size, std::string wired,
                       std::string name, std::string version, std::string uuid)
    : DKKextInfo(kextIndex, refs, std::move(address), std::move(size), std::move(wired), name, std::move(version),
                 std::move(uuid), !isFromPlatformMaker(name))
{
}

DKKextInfo::DKKextInfo(long kextIndex, long refs, std::string address, std::string size, std::string wired,
                       std::string name, std::string version, std::string uuid, bool thirdParty)
    : m_kextIndex(kextIndex),
      m_refs(refs),
      m_address(std::move(address)),
      m_size(std::move(size)),
      m_wired(std::move(wired)),
      m_name(std::move(name)),
      m_version(std::move(version)),
      m_uuid(std::move(uuid)),
      m_thirdParty(thirdParty)
{
}

// The pointer identifies the object, so two records with equal columns still print differently
// while both exist. Starting from a std::string makes each following + a concatenation instead of
// arithmetic on char pointers.
std::string DKKextInfo::description() const
{
    char pointer[32];
    std::snprintf(pointer, sizeof pointer, "%p", static_cast<const void*>(this));
    return std::string("<DKKextInfo: [") + pointer + "]" + "self.kextIndex=" + std::to_string(m_kextIndex) +
           ", self.refs=" + std::to_string(m_refs) + ", self.address=" + m_address + ", self.size=" + m_size +
           ", self.wired=" + m_wired + ", self.name=" + m_name + ", self.version=" + m_version +
           ", self.uuid=" + m_uuid + ", self.thirdParty=" + (m_thirdParty ? "YES" : "NO") + ">";
}
