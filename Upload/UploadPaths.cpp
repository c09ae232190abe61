// Path helpers over the foundation's Unicode layer.
#include "Upload/UploadPaths.h"

#include <filesystem>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"

namespace upload {
namespace {

// The checks in this file share code 1, so the message alone tells them apart; uploadLocalPaths
// uses code 2 of the same domain for a bad entity id.
Error pathError(std::string message) { return Error::make(kUploadPathErrorDomain, 1, std::move(message)); }

}  // namespace

std::string lowercasedPath(std::string_view path) { return Unicode::lowercased(path); }
std::string precomposedPath(std::string_view path) { return Unicode::precomposed(path); }
// Identical bytes settle the answer at once; the Unicode comparison runs just for strings that
// differ.
bool equalIgnoringCase(std::string_view a, std::string_view b) { return a == b || Unicode::equalIgnoringCase(a, b); }

bool hasCaseInsensitivePathPrefix(std::string_view path, std::string_view folder)
{
    // Whole components matter: "/docs/a" lies under "/Docs", but "/Docs2/a" does not, though its
    // text begins the same way.
    return CloudPath::isWithin(path, folder, [](std::string_view a, std::string_view b) { return equalIgnoringCase(a, b); });
}

std::string movedPath(std::string_view path, std::string_view source, std::string_view target)
{
    // Moving "/docs" to "/Work" turns "/Docs/Sub/A.txt" into "/Work/Sub/A.txt".
    return CloudPath::replacingPrefix(path, source, target, [](std::string_view a, std::string_view b) {
               return equalIgnoringCase(a, b);
           }).value_or(std::string(path));
}

std::size_t graphemeCount(std::string_view text) { return Unicode::graphemeCount(text); }

std::string dropGraphemes(std::string_view path, std::size_t count)
{
    // Find the byte offset after `count` graphemes by growing a prefix; paths are short.
    if (count == 0)
        return std::string(path);
    for (std::size_t bytes = 1; bytes <= path.size(); ++bytes) {
        if (Unicode::graphemeCount(path.substr(0, bytes)) == count &&
            (bytes == path.size() || Unicode::graphemeCount(path.substr(0, bytes + 1)) > count))
            return std::string(path.substr(bytes));
    }
    // The text has fewer characters than were to be dropped, so nothing is left.
    return {};
}

Status validateCloudPath(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return makeUnexpected(pathError("not an absolute path"));
    // POSIX calls take a path as ending at its first NUL, so they would work on a shorter path
    // than the one compared here.
    if (path.find('\0') != std::string_view::npos)
        return makeUnexpected(pathError("path holds a NUL byte"));
    // Whole components are compared, so "/a/../b" is refused while "/a/..b" passes.
    for (const auto& part : CloudPath::components(path))
        if (part == "." || part == "..")
            return makeUnexpected(pathError("path holds a \".\" or \"..\" component"));
    return {};
}

bool isUnderRoot(std::string_view path, std::string_view root)
{
    // Under root "/c", "/c/x/../y" becomes "/c/y" and passes, while "/c/../d" becomes "/d", whose
    // relative form starts with "..". This works on text alone and follows no symbolic links.
    auto normalRoot = std::filesystem::path(root).lexically_normal();
    auto normalPath = std::filesystem::path(path).lexically_normal();
    auto relative = normalPath.lexically_relative(normalRoot);
    if (relative.empty() || relative == ".")
        return false;
    return *relative.begin() != "..";
}

Expected<std::string> joinUnderRoot(std::string_view root, const std::vector<std::string>& parts)
{
    std::filesystem::path joined(root);
    for (const auto& part : parts) {
        if (part.find('\0') != std::string::npos)
            return makeUnexpected(pathError("path part holds a NUL byte"));
        // Parts are added piece by piece because appending an absolute path with /= would replace
        // the root: "/c" with "/docs/a" must give "/c/docs/a".
        for (const auto& piece : CloudPath::components(part)) {
            if (piece == "." || piece == "..")
                return makeUnexpected(pathError("path part holds a \".\" or \"..\" component"));
            joined /= piece;
        }
    }
    auto result = joined.lexically_normal().string();
    // With no parts the result is the root itself, which also fails here.
    if (!isUnderRoot(result, root))
        return makeUnexpected(pathError("path leaves its cache root"));
    return result;
}

}  // namespace upload
