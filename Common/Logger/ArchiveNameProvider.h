// Names of a numbered series of log archives: base name + format filled with the index, plus ".zip";
// the temporary copy is the base name with ".archive".
#pragma once

#include <string>

// Thread-safe: immutable after construction.
class ArchiveNameProvider {
public:
    // nameFormat: a printf-style format with one integer placeholder (%ld), such as "-%ld".
    ArchiveNameProvider(std::string baseName, std::string nameFormat);

    // baseName followed by the format filled with the index (no extension).
    std::string archiveName(long index) const;
    // archiveName(index) + ".zip"
    std::string archiveFileName(long index) const;
    std::string firstArchiveName() const { return archiveName(1); }
    // baseName + ".archive"
    std::string temporaryFileName() const;
    const std::string& baseName() const { return m_baseName; }

private:
    // Set once in the constructor.
    const std::string m_baseName;
    const std::string m_nameFormat;
};
