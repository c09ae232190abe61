// The sample files whose extended attributes stand in for those of a file whose local copy cannot be
// asked (a cloud file never read): one small file of each type the table names, carrying the attribute a
// file of that type shows ("user.mime_type"). A file manager or a program that asks a document not yet
// downloaded for its attributes so learns its type without the file being fetched.
//
// The samples are the daemon's own: it writes each one (content and attributes) into its samples folder
// the first time it is asked for in the process, because a package cannot carry extended attributes to
// the installed files. A sample is written under a temporary name and renamed into place whole, so that
// no reader finds one without its attributes.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. m_mutex guards the sets of samples written and not writable, and serialises
// the writing of samples in this process.
class DKSampleAttributeFiles {
public:
    // `folder`: where the samples are kept (created, 0700, with the first sample written); it should lie
    // on the file system of the local copies, where user attributes are known to be kept.
    explicit DKSampleAttributeFiles(std::filesystem::path folder);

    // The sample of a file extension: the resource of the table's name whose type is the extension,
    // compared exactly ("PSD" finds none). None when the extension has no row, or when the sample cannot
    // be written (a file system without user attributes); that failure is logged once and not retried.
    std::optional<std::filesystem::path> sampleFileForExtension(const std::string& extension);
    // The sample resource of that name and type ("check" of type "psd"); none for a resource the daemon
    // does not have, or as above.
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type);

    // The resource name of the sample for a file extension, or none.
    static std::optional<std::string> resourceNameForExtension(const std::string& extension);
    const std::filesystem::path& folder() const { return m_folder; }

private:
    // Set once in the constructor.
    const std::filesystem::path m_folder;
    // Guarded by m_mutex: file names of the samples this process wrote, and of those whose writing failed.
    Mutex m_mutex;
    std::set<std::string> m_written GUARDED_BY(m_mutex);
    std::set<std::string> m_unwritable GUARDED_BY(m_mutex);
};
