/*
 * Makes real links with symlink() in a temporary folder and checks that symbolicLinkDestination
 * gives back the stored text, or an error in the POSIX domain whose code is the errno value. The
 * destinations need not exist, because a link holds plain text that is not resolved when the link
 * is made.
 */
#include "Platform/FileSystem/SymbolicLink.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Platform/FileSystem/PosixError.h"
#include "tests/support/TemporaryFolder.h"

namespace {

struct DestinationCase {
    const char* what;
    std::string destination;
};

}  // namespace

// Destinations of every shape come back byte for byte, up to the longest one the kernel accepts.
TEST(SymbolicLink, ReadsEveryDestinationWhole)
{
    TemporaryFolder folder("orvane-symlink");
    // PATH_MAX counts the terminating null byte: where it is 4096, the last case is 4095
    // characters long.
    const DestinationCase cases[] = {
        {"relative name", "a.txt"},
        {"absolute path", "/Shared/Docs/a.txt"},
        {"blanks and letters outside ASCII", "../Résumé 2024/ä b.pdf"},
        {"trailing slash", "folder/"},
        {"the longest destination there is", std::string(PATH_MAX - 1, 'x')},
    };
    int index = 0;
    for (const auto& c : cases) {
        // Each case needs a name of its own (link0, link1 and so on), since symlink() fails with
        // EEXIST on a name already taken.
        auto link = folder.path() / ("link" + std::to_string(index++));
        ASSERT_EQ(::symlink(c.destination.c_str(), link.c_str()), 0) << c.what << ": " << std::strerror(errno);
        auto destination = symbolicLinkDestination(link.string());
        ASSERT_TRUE(destination) << c.what << ": " << destination.error().message;
        EXPECT_EQ(*destination, c.destination) << c.what;
    }
}

TEST(SymbolicLink, FailsWithThePosixErrorOfAMissingItemOrOneThatIsNoLink)
{
    TemporaryFolder folder("orvane-symlink");
    auto file = folder.path() / "plain.txt";
    std::ofstream(file) << "not a link";

    auto missing = symbolicLinkDestination((folder.path() / "missing").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().domain, kPOSIXErrorDomain);
    EXPECT_EQ(missing.error().code, ENOENT);

    auto plain = symbolicLinkDestination(file.string());
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().domain, kPOSIXErrorDomain);
    EXPECT_EQ(plain.error().code, EINVAL);
}
