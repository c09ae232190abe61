/*
 * Turns a file extension into the path of a small sample file carrying a MIME type attribute,
 * writing that file when needed. An extension selects a resource name in one table, and name and
 * extension together select the content in a second one. The path is then answered from the set of
 * samples already written, or after a fresh write. One mutex covers that decision and the write,
 * and a failed write ends the attempts for that sample.
 */
#include "FileSystem/Volume/OrvaneFuse/DKSampleAttributeFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "Common/Logger/DKLogger.h"
#include "Platform/FileSystem/PosixError.h"

namespace {

using namespace std::string_view_literals;

// A file extension and the resource name of its sample.
struct SampleName {
    std::string_view extension;
    std::string_view resource;
};
// Each pair here needs a row in kSampleResources with the same name and the extension as type;
// without one the extension gets no sample.
constexpr SampleName kSampleNames[] = {
    {"ai", "check"},   {"docx", "checkWord"}, {"dwg", "checkdwg"},
    {"indd", "check"}, {"psd", "check"},      {"zip", "checkzip"},
};

// What a sample resource holds: the first bytes of a file of its type, and the type as the shared MIME
// database names it.
struct SampleResource {
    std::string_view name;
    std::string_view type;
    std::string_view content;
    std::string_view mimeType;
};
// An archive with no entries: its end-of-central-directory record alone.
constexpr std::string_view kEmptyZip = "PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv;
// The sv suffix keeps the embedded zeros: built from a plain char pointer, the view would end at
// the first zero, after 4 bytes.
static_assert(kEmptyZip.size() == 22);
constexpr SampleResource kSampleResources[] = {
    {"check", "ai", "%PDF-1.4\n%%EOF\n"sv, "application/illustrator"},
    {"check", "indd", "\x06\x06\xED\xF5\xD8\x1D\x46\xE5\xBD\x31\xEF\xE7\xFE\x74\xB7\x1D"sv, "application/x-adobe-indesign"},
    {"check", "psd", "8BPS\0\x01\0\0\0\0\0\0"sv, "image/vnd.adobe.photoshop"},
    {"checkWord", "docx", kEmptyZip, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"checkdwg", "dwg", "AC1032"sv, "image/vnd.dwg"},
    {"checkzip", "zip", kEmptyZip, "application/zip"},
};
constexpr const char* kMimeTypeAttribute = "user.mime_type";

// The name alone is ambiguous: "check" has rows for ai, indd and psd. The pointer refers to the
// static table, so it stays valid.
const SampleResource* resourceNamed(const std::string& name, const std::string& type)
{
    for (const auto& resource : kSampleResources)
        if (resource.name == name && resource.type == type)
            return &resource;
    return nullptr;
}

// Writes the sample as `path`: content and attribute go to a new file beside it, which then replaces
// whatever is at `path`. Nothing is left behind on failure.
Status writeSample(const std::filesystem::path& path, const SampleResource& resource)
{
    const auto folder = path.parent_path();
    std::error_code code;
    std::filesystem::create_directories(folder.parent_path(), code);
    // Only this last folder gets mode 0700. A failure to create its parents is not checked above,
    // since it surfaces here as a failed mkdir.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return makeUnexpected(posixError(errno, "Creating the samples folder"));
    // For check.psd this gives ".check.psd.XXXXXX"; mkstemp replaces the six X in place. Being in
    // the same folder keeps the later rename within one file system.
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());  // 0600
    if (fd < 0)
        return makeUnexpected(posixError(errno, "Creating a sample"));
    auto failed = [&](const char* what) {
        // Saved first, because close and unlink may overwrite errno.
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return makeUnexpected(posixError(error, what));
    };
    // A write may take only part: if 10 of 22 bytes go out, the next round sends the remaining 12
    // from offset 10.
    for (std::size_t written = 0; written < resource.content.size();) {
        const auto count = ::write(fd, resource.content.data() + written, resource.content.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return failed("Writing a sample");
        written += static_cast<std::size_t>(count);
    }
    if (::fsetxattr(fd, kMimeTypeAttribute, resource.mimeType.data(), resource.mimeType.size(), 0) != 0)
        return failed("Setting the attribute of a sample");
    // The descriptor must not be closed a second time, so from here on failures clean up without
    // the lambda.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return makeUnexpected(posixError(error, "Writing a sample"));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return makeUnexpected(posixError(error, "Placing a sample"));
    }
    return {};
}

}  // namespace

DKSampleAttributeFiles::DKSampleAttributeFiles(std::filesystem::path folder) : m_folder(std::move(folder)) {}

std::optional<std::string> DKSampleAttributeFiles::resourceNameForExtension(const std::string& extension)
{
    for (const auto& sample : kSampleNames)
        if (sample.extension == extension)
            return std::string(sample.resource);
    return std::nullopt;
}

std::optional<std::filesystem::path> DKSampleAttributeFiles::sampleFileForExtension(const std::string& extension)
{
    auto name = resourceNameForExtension(extension);
    if (!name)
        return std::nullopt;
    return pathForResource(*name, extension);
}

std::optional<std::filesystem::path> DKSampleAttributeFiles::pathForResource(const std::string& name, const std::string& type)
{
    const auto* resource = resourceNamed(name, type);
    if (!resource)
        return std::nullopt;
    // Only names found in the table get this far, so the file name adds no folders of its own to
    // the path. It is also the key in both sets.
    const std::string fileName = name + "." + type;
    const auto path = m_folder / fileName;
    MutexLock lock(m_mutex);
    if (m_unwritable.contains(fileName))
        return std::nullopt;
    // Written afresh once in each process, so that a sample of an older version, or one removed with the
    // folder, never answers.
    struct stat status {};
    // A sample written earlier but since removed, or replaced by a link or folder, fails this test
    // and is written again.
    if (m_written.contains(fileName) && ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        return path;
    if (auto written = writeSample(path, *resource); !written) {
        m_unwritable.insert(fileName);
        DKLogError("Writing sample attribute file failed", (nlohmann::json{{"path", path.string()}, {"error", written.error().message}}));
        return std::nullopt;
    }
    m_written.insert(fileName);
    return path;
}
