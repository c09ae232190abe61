// Fields of the kernel's mount tables: the four escaped characters come back, anything else stays.
#include <gtest/gtest.h>

#include "Platform/FileSystem/MountInfoText.h"

TEST(MountInfoText, EscapedCharactersComeBackAndOtherBackslashesStay)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/home/ann/Orvane/Demo", "/home/ann/Orvane/Demo"},
        {"/home/ann/My\\040Drive", "/home/ann/My Drive"},
        {"/a\\011b\\012c\\134d", "/a\tb\nc\\d"},
        {"/trailing\\04", "/trailing\\04"},  // too short to be an escape
        {"/not\\08octal", "/not\\08octal"},
        {"\\040", " "},
        {"", ""},
    };
    for (const auto& [field, text] : cases)
        EXPECT_EQ(MountInfoText::unescaped(field), text) << field;
}
