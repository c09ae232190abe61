// A local item's extended attributes read on the item itself: every name, values of any size (empty
// included), a missing attribute as ENODATA, and a symbolic link's own attributes, never its target's.
#include <gtest/gtest.h>

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "Platform/FileSystem/ExtendedAttributes.h"
#include "tests/support/TemporaryFolder.h"

TEST(ExtendedAttributes, NamesAndValuesOfTheItemItself)
{
    TemporaryFolder folder("orvane-xattr");
    auto file = (folder / "a.txt").string();
    std::ofstream(file) << "x";
    const std::string big(600, 'v');
    if (::lsetxattr(file.c_str(), "user.first", "1", 1, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system (errno " << errno << ")";
    ASSERT_EQ(::lsetxattr(file.c_str(), "user.big", big.data(), big.size(), 0), 0);
    ASSERT_EQ(::lsetxattr(file.c_str(), "user.empty", "", 0, 0), 0);

    auto names = ExtendedAttributes::names(file);
    ASSERT_TRUE(names);
    std::vector<std::string> user;
    for (const auto& name : *names)
        if (name.starts_with("user."))
            user.push_back(name);
    std::sort(user.begin(), user.end());
    EXPECT_EQ(user, (std::vector<std::string>{"user.big", "user.empty", "user.first"}));
    EXPECT_EQ(ExtendedAttributes::value(file, "user.first"), std::string("1"));
    EXPECT_EQ(ExtendedAttributes::value(file, "user.big"), big);
    EXPECT_EQ(ExtendedAttributes::value(file, "user.empty"), std::string());
    auto missing = ExtendedAttributes::value(file, "user.missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENODATA);
    auto gone = ExtendedAttributes::names((folder / "nothing").string());
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().code, ENOENT);

    // A link is read as itself: the target's attributes do not show through it.
    auto link = (folder / "link").string();
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    auto throughLink = ExtendedAttributes::value(link, "user.first");
    EXPECT_FALSE(throughLink);
}
