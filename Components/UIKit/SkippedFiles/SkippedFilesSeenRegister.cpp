#include "Components/UIKit/SkippedFiles/SkippedFilesSeenRegister.h"


void SkippedFilesSeenRegister::markViewed(const std::vector<SkippedFilesEntry>& entries)
{
    MutexLock lock(m_mutex);
    for (const auto& entry : entries)
        m_viewed.insert(keyOf(entry));
}

std::vector<std::vector<SkippedFilesEntry>> SkippedFilesSeenRegister::split(const std::vector<SkippedFilesEntry>& entries) const
{
    std::vector<std::vector<SkippedFilesEntry>> sections(2);
    MutexLock lock(m_mutex);
    for (const auto& entry : entries)
        sections[m_viewed.contains(keyOf(entry)) ? 1 : 0].push_back(entry);
    return sections;
}
