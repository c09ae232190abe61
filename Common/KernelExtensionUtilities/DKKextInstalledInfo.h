// One installed kernel extension (on Linux: one installed kernel module file).
#pragma once

#include <string>

// Immutable value.
class DKKextInstalledInfo {
public:
    // `thirdParty` is true when the bundle id does not begin with "com.apple".
    DKKextInstalledInfo(std::string bundleId, std::string version, std::string location)
        : m_name(std::move(bundleId)),
          m_version(std::move(version)),
          m_location(std::move(location)),
          m_thirdParty(!m_name.starts_with("com.apple"))
    {
    }

    const std::string& name() const { return m_name; }
    const std::string& version() const { return m_version; }
    const std::string& location() const { return m_location; }
    bool isThirdParty() const { return m_thirdParty; }

private:
    std::string m_name;
    std::string m_version;
    std::string m_location;
    bool m_thirdParty;
};
