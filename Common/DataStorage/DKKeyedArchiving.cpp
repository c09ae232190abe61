/*
 * Joins the archiver and unarchiver to file access: the graph is encoded fully in memory before
 * the file is touched, and a read succeeds only with a non-null root.
 */
#include "Common/DataStorage/DKKeyedArchiving.h"

#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/KeyedArchive/KeyedArchiver.h"
#include "Platform/KeyedArchive/KeyedUnarchiver.h"

Status DKKeyedArchiving::archiveRootObject(const KeyedArchiveValue& object, const std::filesystem::path& path)
{
    // TRY returns early on an encoding error, so the existing file stays as it was.
    auto bytes = TRY(KeyedArchiver::archivedData(object));
    return writeFileAtomically(path, bytes, 0600);
}

Expected<KeyedArchiveValue> DKKeyedArchiving::unarchiveObjectWithFile(const std::filesystem::path& path,
                                                                      const KeyedArchiveClasses& allowedClasses)
{
    auto bytes = TRY(readWholeFile(path));
    auto root = KeyedUnarchiver::unarchive(bytes, allowedClasses);
    if (!root)
        return makeUnexpected(Error::wrapping(kErrorDomain, -1, "Unable to read root object", root.error()));
    // A null root decodes without error, yet callers expect an object, so it is turned into a
    // failure.
    if (root->isNull())
        return makeUnexpected(Error::make(kErrorDomain, -1, "Unable to read root object"));
    return root;
}
