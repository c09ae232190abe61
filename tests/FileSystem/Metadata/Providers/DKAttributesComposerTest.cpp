// The attributes kept for items without a local copy: what is set is laid over the item's own, found by
// any letter case of the path, and gone once removed.
#include <gtest/gtest.h>

#include "FileSystem/Metadata/Providers/DKAttributesComposer.h"

namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

FileSystemItem remoteFile(const std::string& path)
{
    FileSystemItem item(path, std::nullopt, "E", "F", FileSystemItemType::file, "owner");
    item.setSize(42);
    item.setModificationDate(1'650'000'000.0);
    return item;
}

}  // namespace

TEST(DKAttributesComposer, LaysWhatIsSetOverTheItemsOwnUntilRemoved)
{
    auto composer = DKAttributesComposer::attributesComposer();
    const auto item = remoteFile("/Docs/Report.txt");
    const auto own = item.attributes();
    EXPECT_EQ(composer->composedAttributesForFileSystemItem(item), own);

    FileSystemItemAttributes size;
    size.size = 7;
    size.posixPermissions = 0600;
    ASSERT_TRUE(composer->setComposedAttributes(size, item));
    FileSystemItemAttributes date;
    date.modificationDate = system_clock::time_point(seconds(1'700'000'000));
    date.posixPermissions = 0640;
    ASSERT_TRUE(composer->setComposedAttributes(date, remoteFile("/docs/REPORT.txt")));

    auto composed = composer->composedAttributesForFileSystemItem(item);
    EXPECT_EQ(composed.size, 7u);                                 // the first change stays
    EXPECT_EQ(composed.modificationDate, date.modificationDate);  // the second is laid over it
    EXPECT_EQ(composed.creationDate, own.creationDate);           // what was not set is the item's
    EXPECT_EQ(composed.fileType, own.fileType);
    EXPECT_EQ(composed.posixPermissions, 0640u);
    EXPECT_EQ(composer->composedAttributesForFileSystemItem(remoteFile("/Docs/Other.txt")).size, 42u);

    composer->removeComposedAttributesAtPath("/DOCS/report.TXT");
    EXPECT_EQ(composer->composedAttributesForFileSystemItem(item), own);
}
