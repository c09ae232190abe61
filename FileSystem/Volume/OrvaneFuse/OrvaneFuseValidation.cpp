#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseValidation.h"

#include <string_view>

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Volume/Validation/DKFilenameValidation.h"
#include "Platform/FUSE/FuseTypes.h"

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool OrvaneFuseValidation::isValidName(const std::string& name) const
{
    // The rule the upload engine checks before sending: a name accepted here is one it uploads (a control
    // character such as a tab passed a weaker rule here, and its upload was refused without a word).
    return DKFilenameValidation::fileNameValid(name);
}

bool OrvaneFuseValidation::isUnwantedItem(const std::string& path) const
{
    const std::string name = CloudPath::lastComponent(path);
    return startsWith(name, kFuseHiddenPrefix) || startsWith(name, "~$") || startsWith(name, ".~lock.") ||
           startsWith(name, "._") || name == ".DS_Store" || endsWith(name, ".swp") || endsWith(name, ".tmp") ||
           endsWith(name, "~");
}
