// FileSystemItem: copies, derived answers and the attributes built on first read.
#include "Common/Models/FileSystemItem.h"
#include "Common/CloudPath/CloudPath.h"

#include <filesystem>
#include <sys/stat.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Common/Unicode/Unicode.h"

namespace {
icu::UnicodeString unicode(const std::string& text)
{
    return icu::UnicodeString::fromUTF8(text);
}

std::chrono::system_clock::time_point dateFromSeconds(double seconds)
{
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds)));
}
}

std::optional<FileSystemItemType> fileSystemItemTypeFromRawValue(int rawValue)
{
    if (rawValue == 0)
        return FileSystemItemType::file;
    if (rawValue == 1)
        return FileSystemItemType::folder;
    return std::nullopt;
}

FileSystemItem::FileSystemItem(std::string path, std::optional<std::string> groupID, std::string entryID,
                               std::string parentFolderID, FileSystemItemType type, std::string uploadedBy)
    : m_path(std::move(path))
    , m_groupID(std::move(groupID))
    , m_entryID(std::move(entryID))
    , m_parentFolderID(std::move(parentFolderID))
    , m_type(type)
    , m_uploadedBy(std::move(uploadedBy))
{
}

FileSystemItem::FileSystemItem(const FileSystemItem& other)
    : m_path(other.m_path)
    , m_groupID(other.m_groupID)
    , m_entryID(other.m_entryID)
    , m_parentFolderID(other.m_parentFolderID)
    , m_type(other.m_type)
    , m_uploadedBy(other.m_uploadedBy)
{
    MutexLock lock(other.m_mutex);
    m_modificationDate = other.m_modificationDate;
    m_creationDate = other.m_creationDate;
    m_size = other.m_size;
    m_attributes = other.m_attributes;
}

FileSystemItem& FileSystemItem::operator=(const FileSystemItem& other)
{
    if (this == &other)
        return *this;
    FileSystemItem copy(other);
    MutexLock copyLock(copy.m_mutex);  // uncontended: the copy is not shared
    MutexLock lock(m_mutex);
    m_path = std::move(copy.m_path);
    m_groupID = std::move(copy.m_groupID);
    m_entryID = std::move(copy.m_entryID);
    m_parentFolderID = std::move(copy.m_parentFolderID);
    m_type = copy.m_type;
    m_uploadedBy = std::move(copy.m_uploadedBy);
    m_modificationDate = copy.m_modificationDate;
    m_creationDate = copy.m_creationDate;
    m_size = copy.m_size;
    m_attributes = copy.m_attributes;
    return *this;
}

FileSystemItem FileSystemItem::childItemWithName(const std::string& name, std::optional<std::string> groupID,
                                                 std::string entryID, FileSystemItemType type,
                                                 std::string uploadedBy) const
{
    std::string childPath = m_path;
    if (childPath.empty() || childPath.back() != '/')
        childPath += '/';
    childPath += name;
    return FileSystemItem(std::move(childPath), std::move(groupID), std::move(entryID), m_entryID, type,
                          std::move(uploadedBy));
}

FileSystemItem FileSystemItem::updatingWithNewEntryId(std::string entryID, std::optional<std::string> groupID) const
{
    FileSystemItem copy(m_path, std::move(groupID), std::move(entryID), m_parentFolderID, m_type, m_uploadedBy);
    MutexLock lock(m_mutex);
    MutexLock copyLock(copy.m_mutex);  // uncontended: the copy is not shared
    copy.m_size = m_size;
    copy.m_modificationDate = m_modificationDate;
    copy.m_creationDate = m_creationDate ? m_creationDate : m_modificationDate;
    return copy;
}

FileSystemItem FileSystemItem::updatingWithNewPath(std::string path) const
{
    FileSystemItem copy(std::move(path), m_groupID, m_entryID, m_parentFolderID, m_type, m_uploadedBy);
    MutexLock lock(m_mutex);
    MutexLock copyLock(copy.m_mutex);  // uncontended: the copy is not shared
    copy.m_size = m_size;
    copy.m_modificationDate = m_modificationDate;
    copy.m_creationDate = m_creationDate ? m_creationDate : m_modificationDate;
    return copy;
}

std::string FileSystemItem::name() const { return CloudPath::lastComponent(m_path); }

std::size_t FileSystemItem::hash() const
{
    // Plain ASCII paths (nearly all of them) fold letter by letter, as ICU does for ASCII: sets of items
    // hash and compare them without converting them to UTF-16.
    if (Unicode::isASCII(m_path))
        return std::hash<std::string>{}(Unicode::lowercased(m_path));
    std::string lower;
    unicode(m_path).toLower().toUTF8String(lower);
    return std::hash<std::string>{}(lower);
}

std::optional<double> FileSystemItem::modificationDate() const
{
    MutexLock lock(m_mutex);
    return m_modificationDate;
}

void FileSystemItem::setModificationDate(std::optional<double> seconds)
{
    MutexLock lock(m_mutex);
    m_modificationDate = seconds;
}

std::optional<double> FileSystemItem::creationDate() const
{
    MutexLock lock(m_mutex);
    return m_creationDate ? m_creationDate : m_modificationDate;
}

void FileSystemItem::setCreationDate(std::optional<double> seconds)
{
    MutexLock lock(m_mutex);
    m_creationDate = seconds;
}

std::optional<std::uint64_t> FileSystemItem::size() const
{
    MutexLock lock(m_mutex);
    return m_size;
}

void FileSystemItem::setSize(std::optional<std::uint64_t> size)
{
    MutexLock lock(m_mutex);
    m_size = size;
}

FileSystemItemAttributes FileSystemItem::attributes() const
{
    MutexLock lock(m_mutex);
    if (!m_attributes) {
        FileSystemItemAttributes built;
        if (m_modificationDate) {
            built.modificationDate = dateFromSeconds(*m_modificationDate);
            built.creationDate = built.modificationDate;
        }
        built.posixPermissions = 0755;
        if (m_type == FileSystemItemType::folder) {
            built.fileType = S_IFDIR;
        } else {
            built.fileType = S_IFREG;
            built.size = m_size;
        }
        m_attributes = built;
    }
    return *m_attributes;
}

void FileSystemItem::setAttributes(FileSystemItemAttributes attributes)
{
    MutexLock lock(m_mutex);
    m_attributes = std::move(attributes);
}

bool FileSystemItem::operator==(const FileSystemItem& other) const
{
    if (Unicode::isASCII(m_path) && Unicode::isASCII(other.m_path))
        return Unicode::equalIgnoringCase(m_path, other.m_path);
    return unicode(m_path).caseCompare(unicode(other.m_path), U_FOLD_CASE_DEFAULT) == 0;
}
