/*
 * Works through the descriptors in order: prepareLogs hands each to collect, which copies the
 * source whole or by matching names and then has removeExcluded clear unwanted names from the
 * target. Inside collect the first error ends that descriptor only; prepareLogs stores it under
 * the source path and goes on. The stored errors become one Error at the end, so a failed run may
 * still leave a partly filled work folder.
 */
#include "Components/SupportLogs/Collection/SupportLogsPreparator.h"

#include <algorithm>
#include <system_error>

#include "Common/Logger/Logger.h"
#include "Platform/FileSystem/PosixError.h"

namespace fs = std::filesystem;

std::string PreparationError::description() const
{
    std::string text;
    // The map is ordered by source path, so the lines come out sorted, not in the order of the
    // descriptors.
    for (const auto& [source, error] : failures) {
        std::string message = errorMessage(error);
        text += source + " - " + (message.empty() ? "(unknown)" : message) + " \n";
    }
    return text;
}

Error PreparationError::toError() const
{
    nlohmann::json details = nlohmann::json::object();
    for (const auto& [source, error] : failures)
        details[source] = error.toJson();
    return Error::make(kDomain, static_cast<int>(Code::preparationFailed), description(), {{"failures", details}});
}

SupportLogsPreparator::SupportLogsPreparator(std::vector<SupportLogDescriptor> descriptors,
                                             std::vector<std::string> excludedFilenames,
                                             std::shared_ptr<DKFileManagerProtocol> fileManager)
    : m_descriptors(std::move(descriptors)), m_excludedFilenames(std::move(excludedFilenames)),
      m_fileManager(std::move(fileManager))
{
}

Status SupportLogsPreparator::prepareLogs(const fs::path& workFolder) const
{
    // A failure here returns at once, as no descriptor could be collected without the folder.
    if (!m_fileManager->fileExistsAtPath(workFolder))
        TRY(m_fileManager->createDirectoryAtPath(workFolder, true, std::nullopt));
    PreparationError failures;
    for (const auto& descriptor : m_descriptors) {
        // Descriptors may share a source, as the logs folder does with two patterns. A later error
        // then replaces the earlier one, and a later success leaves it in place.
        if (auto collected = collect(descriptor, workFolder); !collected)
            failures.failures.insert_or_assign(descriptor.source, collected.error());
    }
    if (!failures.failures.empty())
        return makeUnexpected(failures.toError());
    return {};
}

Status SupportLogsPreparator::collect(const SupportLogDescriptor& descriptor, const fs::path& workFolder) const
{
    // The work folder needs its own case: joining a path with the absolute "/" discards the left
    // side and would give the root of the disk.
    fs::path target = descriptor.destination == SupportLogDescriptor::kWorkFolder
                          ? workFolder
                          : (workFolder / descriptor.destination).lexically_normal();
    fs::path parent = target.parent_path();
    fs::path source = descriptor.source;

    std::error_code error;
    // The link itself is examined, not what it points to, so a dangling link counts as present and
    // is passed on to the copy.
    if (!fs::exists(fs::symlink_status(source, error)))
        return {};
    if (!m_fileManager->fileExistsAtPath(parent))
        TRY(m_fileManager->createDirectoryAtPath(parent, true, std::nullopt));

    if (!descriptor.regex) {
        TRY(m_fileManager->copyItemAtPath(source, target));
    } else {
        // Here the target is a folder that receives the entries, so it is made even if no name
        // matches, and may stay empty.
        if (!m_fileManager->fileExistsAtPath(target))
            TRY(m_fileManager->createDirectoryAtPath(target, true, std::nullopt));
        // Listed directly, not through the file manager: its names are normalized, and a name must stay
        // byte for byte what is on disk to be copied.
        std::vector<std::string> names;
        fs::directory_iterator it(source, error);
        if (error)
            return makeUnexpected(Error::make(kPOSIXErrorDomain, error.value(),
                                              source.string() + ": cannot list folder: " + error.message()));
        // A failing increment also ends the loop, so the error is tested again afterwards. Names
        // are copied only once the whole listing has succeeded.
        for (fs::directory_iterator end; !error && it != end; it.increment(error))
            names.push_back(it->path().filename().string());
        if (error)
            return makeUnexpected(Error::make(kPOSIXErrorDomain, error.value(),
                                              source.string() + ": cannot list folder: " + error.message()));
        for (const auto& name : names) {
            if (std::regex_search(name, *descriptor.regex))
                TRY(m_fileManager->copyItemAtPath(source / name, target / name));
        }
    }
    // When the target is the work folder itself, this walks everything collected so far, not just
    // this descriptor's files.
    return removeExcluded(target);
}

Status SupportLogsPreparator::removeExcluded(const fs::path& target) const
{
    if (m_excludedFilenames.empty())
        return {};
    // Compares the whole last component exactly, including case, and applies to folders as well as
    // files.
    auto excluded = [this](const fs::path& path) {
        return std::find(m_excludedFilenames.begin(), m_excludedFilenames.end(), path.filename().string()) !=
               m_excludedFilenames.end();
    };
    std::error_code error;
    if (excluded(target) && fs::exists(fs::symlink_status(target, error)))
        return m_fileManager->removeItemAtPath(target);
    // A link to a folder is not a folder by this test, so the walk never starts through one.
    if (!fs::is_directory(fs::symlink_status(target, error)))
        return {};
    // Collected first, deleted afterwards: deleting while walking would disturb the walk.
    std::vector<fs::path> doomed;
    fs::recursive_directory_iterator it(target, error);
    if (error)
        return {};
    for (fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (excluded(it->path())) {
            doomed.push_back(it->path());
            // An excluded folder is removed as a whole. Going into it could also list entries
            // inside it, whose turn would come after their parent was deleted.
            it.disable_recursion_pending();
        }
        if (error)
            break;
    }
    for (const auto& path : doomed)
        TRY(m_fileManager->removeItemAtPath(path));
    return {};
}
