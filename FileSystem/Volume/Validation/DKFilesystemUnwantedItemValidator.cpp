/*
 * Decides whether a path stays local by running it through a chain of name and path checks built
 * once in the constructor. Each check hands the path on unchanged or answers the empty text, which
 * ends the chain, so the order of the checks affects cost and not the verdict. The public method
 * turns that empty text into "no value" for its callers.
 */
#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidator.h"

#include <array>

#include "Platform/FUSE/FuseTypes.h"

namespace {

constexpr std::array kPrefixes{".BAH.", ".hidden", ".localized", "._", ".~", ".smbdelete", "_orv_.", kFuseHiddenPrefix};
// Searched for anywhere in the lowercased name, not just at its end: ".tmp" catches both "A.TMP"
// and "a.tmpl". The "\r" entry catches a name holding a carriage return.
constexpr std::array kContainedItems{"~.layout", "~.sketch", ".crdownload", ".tvdownload", ".idlk", "log~", "\r",
                                     ".sparsebundle", ".DS_Store", "Thumbs.db", ".tmp", ".dwl", ".dwl2", ".dat.nosync",
                                     "~.pzfx", "~.kdbx", "~.cdx", ".$$$"};

// Searched in the full path, so "$" means the end of the path, while "(\/|$)" also catches
// everything inside a folder of that name. Example: "/a/x.psd12345678901234" ends in 14 digits
// after ".psd" and is unwanted. Keep alternatives inside a group: a "|" at the top level leaves
// the pattern without a leading text, and it would then be searched for in every path.
constexpr std::array kPathPatterns{
    R"(\.sb-.+-)",
    R"(\(A Document Being Saved By)",
    R"(\.com\.google\.Chrome\.[[:alnum:]]{6}$)",
    R"(\.TemporaryItems(\/|$))",
    R"(\.download)",
    R"(\.psd\d{14,16}$)",
    R"(Adobe Photoshop CC \d{15,}$)",
    R"(TestFile($|\d{3,5}-\d{9,13}$))",
    R"(\.indd(\d{14,15}|\d{4,5}-\d{8,10})$)",
    R"(~[[:alnum:]]{8}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{12}\.prproj$)",
    R"(\.kdbx\.[[:alnum:]]{6}$)",
    R"(TestFile[[:digit:]]{12,14}$)",
    R"(\.mbt\.lock$)",
    R"(\.mbd\.lock$)",
    R"(\.AU\.[[:alnum:]]{5}(\/|$))",
    R"(\.AU\.[[:alnum:]]{5}\.nosync$)",
    R"(\.mproject\/QuickLook\.new\.[[:alnum:]]{8}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{12}(\/|$))",
    R"(\.mproject\/log\.new\.[[:alnum:]]{8}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{12}\.sql$)",
    R"(\.mproject\/~\$opensave\.new\.[[:alnum:]]{8}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{12}\.nosync$)",
    R"(\.mproject\/state\.new\.[[:alnum:]]{8}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{12}\.sql$)",
    R"(\.mproject\/~\$PackageLock\.nosync$)",
    R"(\.TheUnarchiverTemp0(\/|$))",
    R"(\/Adobe Photoshop [[:digit:]]{17,20}$)",
    R"(\.tif\d{12,16}$)",
    R"(ai\d{10,14}.*\.(ai|pdf)$)",
    R"(\/Scr_\d{10}$)",
    R"(\/Tmp__\d{10}$)",
    R"(\/Orig__\d{10}$)",
    R"(\/GeneratedName_\d{10}$)",
    R"(\.pln\.t\.c$)",
    R"(\.bpn$)",
    R"(\/ArtW\d{5,8} Temp$)",
    R"(\/Art\.\.\d{8,10}$)",
    R"(\/XXYYZZ\d{7,9}_Z_$)",
    R"(AdobeFnt\d{0,2}\.lst)",
    R"(\.mb[[:alnum:]]{6}$)",
    R"(\.ma[[:alnum:]]{6}$)",
    R"(\~.skp$)",
    R"(\/Scratch__\d{9,11}$)",
};

}  // namespace

DKFilesystemUnwantedItemValidator::DKFilesystemUnwantedItemValidator()
{
    // Counts the runs of the checks (the cache's tests); lets every path on.
    m_chain.chain([this](const std::string& path) {
        // Has to be the first check, since a path refused earlier would not be counted. The
        // counter is atomic because several threads may validate at once.
        ++m_evaluations;
        return path;
    });
    m_chain.addExtensionFileValidator("tmp");
    m_chain.addHasSufixValidator("~");
    m_chain.addHasPrefixesValidator({kPrefixes.begin(), kPrefixes.end()});
    m_chain.addUnwantedItemsValidator({kContainedItems.begin(), kContainedItems.end()});
    m_chain.addUnwantedServerItemValidator();
    m_chain.addUnwantedItemRegexValidator({kPathPatterns.begin(), kPathPatterns.end()});
}

std::optional<std::string> DKFilesystemUnwantedItemValidator::validatePath(const std::string& path, const std::string& key)
{
    // The empty path stands for "unwanted" inside the chain; it is no item at all.
    if (path.empty())
        return std::nullopt;
    // The answer is cached under the key, so a key must stand for one path only.
    auto result = m_chain.validateObject(path, key);
    // A missing answer is treated like the empty one: the item stays local.
    if (!result || result->empty())
        return std::nullopt;
    return result;
}

std::shared_ptr<ZDValidatorChain<bool>> DKFilesystemUnwantedItemValidator::inDesignChain()
{
    // Each call makes a new chain. Its answers are booleans, so false, not the empty text, is what
    // marks a path as unwanted.
    return DKFilesystemUnwantedItemValidatorChain::unwantedInDesignRegexChain();
}
