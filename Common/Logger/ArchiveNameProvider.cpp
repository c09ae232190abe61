#include "Common/Logger/ArchiveNameProvider.h"

#include <cstdio>

ArchiveNameProvider::ArchiveNameProvider(std::string baseName, std::string nameFormat)
    : m_baseName(std::move(baseName)), m_nameFormat(std::move(nameFormat))
{
}

std::string ArchiveNameProvider::archiveName(long index) const
{
    // Only the one integer placeholder is filled; a format given by our own code, never by outside input.
    std::string suffix;
    auto placeholder = m_nameFormat.find("%ld");
    if (placeholder == std::string::npos)
        suffix = m_nameFormat;
    else
        suffix = m_nameFormat.substr(0, placeholder) + std::to_string(index) + m_nameFormat.substr(placeholder + 3);
    return m_baseName + suffix;
}

std::string ArchiveNameProvider::archiveFileName(long index) const { return archiveName(index) + ".zip"; }

std::string ArchiveNameProvider::temporaryFileName() const { return m_baseName + ".archive"; }
