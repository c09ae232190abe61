/*
 * Locates the library's resource folder and resolves names to regular files in a bundle's folder.
 * A non-empty environment variable wins, then the folder of the loaded binary containing this
 * code, then a path relative to the working directory.
 */
#include "PartnerIntegrations/ResourceBundle.h"

#include <cstdlib>
#include <dlfcn.h>

namespace partnerkit {

std::shared_ptr<const ResourceBundle> ResourceBundle::partnerKitBundle()
{
    if (const char* overridden = std::getenv("ORVANE_PARTNERKIT_RESOURCES"); overridden && *overridden)
        return std::make_shared<ResourceBundle>(overridden);
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ResourceBundle::partnerKitBundle), &info) != 0 && info.dli_fname) {
        auto library = std::filesystem::path(info.dli_fname);
        return std::make_shared<ResourceBundle>(library.parent_path() / "PartnerKit.resources");
    }
    return std::make_shared<ResourceBundle>("PartnerKit.resources");
}

std::optional<std::filesystem::path> ResourceBundle::pathForResource(const std::string& name,
                                                                     const std::string& extension) const
{
    // A name that tries to leave the bundle is not a resource of it.
    if (name.empty() || name.find('/') != std::string::npos || extension.find('/') != std::string::npos ||
        name == "." || name == "..")
        return std::nullopt;
    // For example, "filter" with "js" gives "filter.js"; an empty extension adds no dot.
    auto path = m_directory / (extension.empty() ? name : name + "." + extension);
    // Passing an error code makes a failed file check return false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    return path;
}

}  // namespace partnerkit
