// A folder of resources looked up by name and extension; the library's own bundle is the
// "PartnerKit.resources" folder beside the PartnerKit shared library (ORVANE_PARTNERKIT_RESOURCES
// overrides it).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace partnerkit {

class ResourceBundle {
public:
    explicit ResourceBundle(std::filesystem::path directory) : m_directory(std::move(directory)) {}
    static std::shared_ptr<const ResourceBundle> partnerKitBundle();

    // The resource's path when a regular file of that name exists.
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& extension) const;
    const std::filesystem::path& directory() const { return m_directory; }

private:
    std::filesystem::path m_directory;
};

}  // namespace partnerkit
