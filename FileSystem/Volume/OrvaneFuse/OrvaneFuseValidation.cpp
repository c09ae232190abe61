#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseValidation.h"

#include <string_view>

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Volume/Validation/DKFilenameValidation.h"
#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidator.h"
#include "Platform/FUSE/FuseTypes.h"

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

OrvaneFuseValidation::OrvaneFuseValidation() : m_unwantedItems(std::make_shared<DKFilesystemUnwantedItemValidator>()) {}

bool OrvaneFuseValidation::isValidName(const std::string& name) const
{
    // The rule the upload engine checks before sending: a name accepted here is one it uploads (a control
    // character such as a tab passed a weaker rule here, and its upload was refused without a word).
    return DKFilenameValidation::fileNameValid(name);
}

bool OrvaneFuseValidation::isUnwantedItem(const std::string& path) const
{
    // The desktop-sync side claims every item of the built-in list, wherever it is, and serves it from the
    // unwanted-items folder: this side moves such items' copies there and never sends them to the cloud,
    // so that a rename to or from such a name finds the copy where the other side reads it.
    if (!path.empty() && !CloudPath::isRoot(path) && !m_unwantedItems->validatePath(path, path))
        return true;
    const std::string name = CloudPath::lastComponent(path);
    return startsWith(name, kFuseHiddenPrefix) || startsWith(name, "~$") || startsWith(name, ".~lock.") ||
           startsWith(name, "._") || name == ".DS_Store" || endsWith(name, ".swp") || endsWith(name, ".tmp") ||
           endsWith(name, "~");
}
