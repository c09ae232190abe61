// One loaded kernel extension (on Linux: one loaded kernel module), with the columns of the loaded-
// extension table.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Immutable after creation. Thread-safe: all methods.
class DKKextInfo {
public:
    // `thirdParty` is true when `name` does not begin with "com.apple".
    static std::shared_ptr<DKKextInfo> infoWithKextIndex(long kextIndex, long refs, std::string address,
                                                         std::string size, std::string wired, std::string name,
                                                         std::string version, std::string uuid);
    DKKextInfo(long kextIndex, long refs, std::string address, std::string size, std::string wired, std::string name,
               std::string version, std::string uuid);
    // With the maker decided by the caller (Linux: a module built outside the kernel tree).
    DKKextInfo(long kextIndex, long refs, std::string address, std::string size, std::string wired, std::string name,
               std::string version, std::string uuid, bool thirdParty);

    long kextIndex() const { return m_kextIndex; }
    long refs() const { return m_refs; }
    const std::string& address() const { return m_address; }
    const std::string& size() const { return m_size; }
    const std::string& wired() const { return m_wired; }
    const std::string& name() const { return m_name; }
    const std::string& version() const { return m_version; }
    const std::string& uuid() const { return m_uuid; }
    bool isThirdParty() const { return m_thirdParty; }
    // No parser fills it.
    const std::vector<long>& linkedAgainstIndexes() const { return m_linkedAgainstIndexes; }

    // "<DKKextInfo: [0x...]self.kextIndex=1, self.refs=2, ..., self.thirdParty=YES>"
    std::string description() const;

private:
    // Set once in the constructor.
    long m_kextIndex;
    long m_refs;
    std::string m_address;
    std::string m_size;
    std::string m_wired;
    std::string m_name;
    std::string m_version;
    std::string m_uuid;
    bool m_thirdParty;
    std::vector<long> m_linkedAgainstIndexes;
};
