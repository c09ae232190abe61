// The key-list parser: what each list yields, and the first problem met in list order.
#include <gtest/gtest.h>

#include "Components/HotKeys/HotKeyParser.h"

namespace {
using enum ModifierKey;

// Input order and letter case don't matter: "Option", "Control", "K" comes out as control, option.
// Since combinations compare in order, this sorting is what makes two spellings of one shortcut
// equal.
TEST(HotKeyParser, ParsesModifiersInNameOrderAndOneKey)
{
    struct Case {
        std::vector<std::string> keys;
        std::vector<ModifierKey> modifiers;
        KeyCode key;
    };
    for (const auto& row : std::vector<Case>{{{"Command", "Shift", "F"}, {command, shift}, KeyCode::F},
                                             {{"shift", "COMMAND", "space"}, {command, shift}, KeyCode::SPACE},
                                             {{"Option", "Control", "K"}, {control, option}, KeyCode::K},
                                             {{"f", "cOnTrOl"}, {control}, KeyCode::F}}) {
        // A new parser for each row, because the result is read from the object after parse
        // succeeds.
        HotKeyParser parser;
        ASSERT_TRUE(parser.parse(row.keys)) << row.keys.size();
        EXPECT_EQ(parser.modifiers(), row.modifiers);
        EXPECT_EQ(parser.keyCode(), row.key);
    }
}

TEST(HotKeyParser, ReportsTheFirstProblem)
{
    struct Case {
        std::vector<std::string> keys;
        std::string message;
    };
    // Several rows break more than one rule and so fix which message wins. An empty list lacks a
    // key as well, but the modifier count is reported. "X1" comes before a repeated modifier and
    // is reported instead of it. Names are not trimmed, so " Command" is unknown and its blank
    // shows up in the message.
    for (const auto& row : std::vector<Case>{
             {{}, "The number of modifiers should be between 1 and 2"},
             {{"F"}, "The number of modifiers should be between 1 and 2"},
             {{"Command"}, "There should be exactly one key in shortcut"},
             {{"Command", "Shift", "Option", "F"}, "The number of modifiers should be between 1 and 2"},
             {{"Command", "command", "F"}, "Modifiers cannot be the same"},
             {{"Command", "F", "G"}, "There should be exactly one key in shortcut"},
             {{"Command", "F1"}, "There is no such key: F1"},
             {{"Cmd", "F"}, "There is no such key: Cmd"},
             {{" Command", "F"}, "There is no such key:  Command"},
             {{"X1", "Command", "Command"}, "There is no such key: X1"}}) {
        HotKeyParser parser;
        auto parsed = parser.parse(row.keys);
        ASSERT_FALSE(parsed) << row.message;
        EXPECT_EQ(parsed.error().localizedDescription(), row.message);
        EXPECT_EQ(parsed.error().domain, "HotKeyParsingError");
    }
}
}  // namespace
