// Which items stay local, which names the cloud accepts and which Office headers are plausible.
#include <unistd.h>

#include <fstream>
#include <regex>
#include <utility>

#include <gtest/gtest.h>

#include "FileSystem/Transfers/Locking/DKLockingAlertsManager.h"
#include "FileSystem/Volume/Validation/DKFileHeaderValidation.h"
#include "FileSystem/Volume/Validation/DKFileSystemItemValidator.h"
#include "FileSystem/Volume/Validation/DKFilenameValidation.h"
#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidator.h"
#include "FileSystem/Volume/Validation/ZDValidator.h"

namespace {

// The path and whether the validator should hand it back. The path is a plain pointer, so each
// case must use a string literal or other text that outlives the test run.
struct PathCase {
    const char* path;
    bool wanted;
};

class UnwantedItems : public ::testing::TestWithParam<PathCase> {};

}  // namespace

TEST_P(UnwantedItems, AnswersThePathOnlyWhenWanted)
{
    // A fresh validator for each case, so no answer remembered from another path can decide this
    // one.
    DKFilesystemUnwantedItemValidator validator;
    auto [path, wanted] = GetParam();
    // The answer is an optional: an unwanted path gives no value at all, a wanted one gives its
    // own text back. The chain further down reports the same two outcomes differently.
    auto result = validator.validatePath(path, path);
    EXPECT_EQ(result.has_value(), wanted) << path;
    // Guards the dereference. The expectation before it does not end the test, so a wanted path
    // that wrongly came back without a value would still get here.
    if (wanted && result) {
        EXPECT_EQ(*result, path);
    }
}

// Unwanted names sit beside close ones that must pass. ".TemporaryItems" is refused as the last
// component and as a folder above the item, while ".TemporaryItemsX" passes because the name goes
// on. "notes.TMP" and "Photo.DS_STORE" show that letter case does not save an item, and "name\rx"
// holds a carriage return in the middle of the name.
INSTANTIATE_TEST_SUITE_P(
    BuiltInList, UnwantedItems,
    ::testing::Values(PathCase{"/Docs/report.docx", true}, PathCase{"/Docs/~$report.docx", false},
                      PathCase{"/Docs/report.docx~", false}, PathCase{"/Docs/.DS_Store", false},
                      PathCase{"/Docs/Photo.DS_STORE", false}, PathCase{"/Docs/notes.TMP", false},
                      PathCase{"/Docs/a.tmp", false}, PathCase{"/Folder/.TemporaryItems/x", false},
                      PathCase{"/Folder/.TemporaryItems", false}, PathCase{"/Folder/.TemporaryItemsX", true},
                      PathCase{"/Docs/._report.docx", false}, PathCase{"/Docs/name\rx", false},
                      PathCase{"/Docs/movie.crdownload", false}, PathCase{"/Docs/Thumbs.db", false},
                      PathCase{"/Docs/desktop.ini", false}, PathCase{"/Docs/image.psd20240101123456", false},
                      PathCase{"/Docs/Scratch__1234567890", false}, PathCase{"/Docs/holiday photo.jpg", true},
                      PathCase{"/Docs/Résumé 2024.pdf", true}, PathCase{"/Docs/.fuse_hidden0001", false}));

TEST(DKFilesystemUnwantedItemValidator, AsksTheChecksOncePerKeyAndCachesUnwantedAnswersToo)
{
    DKFilesystemUnwantedItemValidator validator;
    EXPECT_TRUE(validator.validatePath("/a.txt", "/a.txt"));
    EXPECT_TRUE(validator.validatePath("/a.txt", "/a.txt"));
    EXPECT_FALSE(validator.validatePath("/a.tmp", "/a.tmp"));
    EXPECT_FALSE(validator.validatePath("/a.tmp", "/a.tmp"));
    // Four questions about two distinct paths give two evaluations. If only wanted answers were
    // remembered, "/a.tmp" would be evaluated twice and the count would be 3.
    EXPECT_EQ(validator.evaluations(), 2u);
}

// The adders the built-in list does not use, and the chain's order: the first unwanted answer stops it,
// and every check sees the path given to the chain.
TEST(DKFilesystemUnwantedItemValidatorChain, EachAdderDeclaresItsOwnItemsUnwanted)
{
    DKFilesystemUnwantedItemValidatorChain chain;
    std::vector<std::string> seen;
    // The first check notes the path and returns it, which lets the run go on to the next check.
    // It captures the list by reference, so clearing the list between cases is enough to start
    // afresh.
    chain.chain([&](const std::string& path) {
        seen.push_back(path);
        return path;
    });
    // Compares the whole last name, letter case included: "Desktop.ini" and "desktop.ini.txt" both
    // stay wanted.
    chain.addHasNameValidator("desktop.ini");
    // Looks at every component, not just the last: "/.Trash-1000/files/a.txt" is unwanted because
    // of its top folder. The text must begin the component, so "x.Trash" passes.
    chain.addComponentStartingWithValidator(".Trash");
    // The pattern is searched for within the path, so the "$" is what keeps "/Docs/a.bak.txt"
    // wanted.
    chain.addUnwantedItemRegexValidator({R"(\.bak$)"});
    // Placed after the three checks under test, so its entry appears only when none of them
    // refused the path. The "last:" prefix tells it from the first entry.
    chain.chain([&](const std::string& path) {
        seen.push_back("last:" + path);
        return path;
    });
    struct Case {
        const char* path;
        bool wanted;
    };
    for (const Case& c : {Case{"/Docs/desktop.ini", false}, Case{"/Docs/Desktop.ini", true}, Case{"/Docs/desktop.ini.txt", true},
                          Case{"/.Trash-1000/files/a.txt", false}, Case{"/Docs/.Trashy/a", false}, Case{"/Docs/x.Trash", true},
                          Case{"/Docs/a.bak", false}, Case{"/Docs/a.bak.txt", true}}) {
        seen.clear();
        // The chain answers with a value for wanted and unwanted items alike: the path itself, or
        // an empty string for an unwanted one. No value at all means that no check was there to
        // answer, as with the empty chain below.
        auto result = chain.validateObject(c.path, c.path);
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(!result->empty(), c.wanted) << c.path;
        // A wanted path went through every check, an unwanted one stopped before the last.
        EXPECT_EQ(seen.size(), c.wanted ? 2u : 1u) << c.path;
        EXPECT_EQ(seen.front(), c.path);
    }
    EXPECT_FALSE(DKFilesystemUnwantedItemValidatorChain().validateObject("/a", "/a")) << "an empty chain answers nothing";
}

TEST(ZDValidator, ChainsAppendAtTheEndAndTheHeadsTestStopsThem)
{
    // Tells whether a result ends the run. Here 0 does, and any other number hands the text on to
    // the next node.
    auto stopsAtZero = [](const int& result) { return result == 0; };
    std::vector<int> order;
    auto node = [&](int value) {
        // The value is captured by copy because the parameter is gone by the time the node runs.
        // The order list is captured by reference, so that all nodes write to the one the test
        // reads.
        return std::make_shared<ZDValidator<int>>([&order, value](const std::string&) {
            order.push_back(value);
            return value;
        }, stopsAtZero);
    };
    auto head = node(1);
    // Chaining returns the node just added, not the head, so the second node can later be extended
    // and run on its own.
    auto second = head->chain(node(2));
    // Chaining null gives null back and leaves the list usable: the next append still lands behind
    // node 2.
    EXPECT_EQ(head->chain(nullptr), nullptr);
    head->chain(node(0));
    second->chain(node(4));  // after the last node reachable from the second: behind the zero
    // The list is now 1, 2, 0, 4. Nodes 1 and 2 do not stop the run, 0 does, and its result
    // becomes the answer, so 4 is never asked.
    EXPECT_EQ(head->validate("x"), 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    order.clear();
    EXPECT_EQ(second->validate("x"), 0) << "a run starts at the node it is called on";
    EXPECT_EQ(order, (std::vector<int>{2, 0}));
}

TEST(DKFileSystemItemValidator, TheInDesignCheckAppliesToInDesignOnly)
{
    auto validator = DKFileSystemItemValidator::makeDefault();
    // The same path is asked about with three different callers, so only the bundle identifier can
    // account for the different answers.
    const std::string temporary = "/Docs/Layout 1234-12345678";
    EXPECT_FALSE(validator->validatePath(temporary, std::string(DKFileSystemItemValidator::kInDesignBundleId)));
    EXPECT_TRUE(validator->validatePath(temporary, std::string("com.example.editor")));
    // With no bundle identifier the caller is unknown, and the check bound to one application is
    // left out instead of being applied to be on the cautious side.
    EXPECT_TRUE(validator->validatePath(temporary, std::nullopt));
    EXPECT_TRUE(validator->validatePath("/Docs/Layout.indd", std::string(DKFileSystemItemValidator::kInDesignBundleId)));
    // The general checks need no bundle identifier: a ".tmp" file is refused even for an unknown
    // caller.
    EXPECT_FALSE(validator->validatePath("/Docs/x.tmp", std::nullopt));
}

TEST(DKFilenameValidation, AcceptsOnlyNamesTheCloudTakes)
{
    struct Case {
        std::string name;
        bool valid;
    };
    // Blanks at either end and a dot at the end are refused, yet both are fine inside a name.
    // "a\bb" holds a backspace, not a backslash. Accented letters and the three-byte U+2603 pass,
    // while the four-byte U+1F600 and the line separator U+2028 do not. The U+2028 literal is
    // split in two because the "b" would otherwise be read as another hex digit of the escape.
    const std::vector<Case> cases{
        {"a.b", true},           {"a b", true},          {" x", false},          {"x ", false},
        {"x.", false},           {"a:b", false},         {"a|b", false},         {"", false},
        {"   ", false},          {"a*b", false},         {"a\\b", false},        {"a\"b", false},
        {"a\bb", false},         {"a\tb", false},        {"\xF0\x9F\x98\x80", false},  // U+1F600
        {"snow\xE2\x98\x83", true},                                                  // U+2603
        {"a\xE2\x80\xA8" "b", false},                                                // U+2028
        {"Résumé", true},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(DKFilenameValidation::fileNameValid(name), valid) << "[" << name << "]";
    DKFilenameValidation validation;
    // Only the last component is judged. The folder "a:b" would fail as a name of its own, but
    // "fine.txt" below it passes.
    EXPECT_TRUE(validation.validateFilename("/Docs/a:b/fine.txt"));
    EXPECT_FALSE(validation.validateFilename("/Docs/bad?.txt"));
}

TEST(DKFileHeaderValidation, RefusesOnlyAReadableOfficeDocumentWithAWrongHeader)
{
    // The process id in the folder name keeps two runs at the same time from writing over each
    // other's files.
    auto dir = std::filesystem::temp_directory_path() / ("orvane-headers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is closed and its bytes are written by the end of the
    // statement, before any check reads it. Binary mode stores the bytes unchanged.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    };
    // Eight bytes: a four-byte signature and four bytes of filler. The filler shows that only the
    // beginning has to look right, not the whole archive.
    write("zip.docx", std::string("PK\x03\x04rest", 8));
    write("compound.xlsx", std::string("\xD0\xCF\x11\xE0rest", 8));
    // Empty is not the same as unreadable: this file opens but has no signature, so it is refused,
    // while a missing file counts as valid.
    write("empty.docx", "");
    // The first two bytes of a good signature are not enough; a header cut short is refused.
    write("short.pptx", "PK");
    write("text.docx", "plain text");
    // The same text as in "text.docx", which is refused. Here the upper-case extension is not
    // recognised, so the content is not looked at.
    write("upper.DOCX", "plain text");
    // Maps a cloud path to the local file. The leading slash has to go: joining a folder with an
    // absolute path gives just the absolute path, so "/zip.docx" would point to the root of the
    // disk.
    DKFileHeaderValidation validation([&](const std::string& cloudPath) { return dir / cloudPath.substr(1); }, nullptr);
    EXPECT_TRUE(validation.validateHeader("/zip.docx"));
    EXPECT_TRUE(validation.validateHeader("/compound.xlsx"));
    EXPECT_FALSE(validation.validateHeader("/empty.docx"));
    EXPECT_FALSE(validation.validateHeader("/short.pptx"));
    EXPECT_FALSE(validation.validateHeader("/text.docx"));
    EXPECT_TRUE(validation.validateHeader("/upper.DOCX"));    // not tested
    EXPECT_TRUE(validation.validateHeader("/missing.docx"));  // unreadable counts as valid
    // The plain yes or no above hides why a file passed. The verifier tells the two reasons apart:
    // an extension it does not test, and a file it could not read.
    OrvaneDriveFSFileVerifier verifier(nullptr);
    EXPECT_EQ(verifier.testFileHeader(dir / "upper.DOCX"), OrvaneDriveFSFileVerifier::HeaderTest::notTested);
    EXPECT_EQ(verifier.testFileHeader(dir / "missing.docx"), OrvaneDriveFSFileVerifier::HeaderTest::unreadable);
    std::filesystem::remove_all(dir);
}

TEST(DKLockingAlertsManager, ShowsTheAlertOncePerArmedOpening)
{
    std::vector<std::string> shown;
    // Each alert shown becomes one line of text, with the owner's id only when there is an owner.
    // The last argument is not recorded.
    DKLockingAlertsManager alerts([&](const std::string& path, const std::optional<OVFileLockOwner>& owner, bool) {
        shown.push_back(path + (owner ? " by " + owner->id : ""));
    });
    // Nothing has armed an alert for this path yet, so asking for one shows nothing.
    alerts.showOpenFileAlertForLockedFileAtPath("/Docs/a.txt", std::nullopt, false);
    EXPECT_TRUE(shown.empty());
    alerts.enableAlert("/Docs/a.txt");
    // Paths are compared without letter case, here both for the folder and for the file name.
    EXPECT_TRUE(alerts.isAlertEnabled("/docs/A.TXT"));
    // The first call shows the alert and uses up the arming; the identical second call finds
    // nothing armed. One entry, "/Docs/a.txt by 7", is therefore expected from two calls.
    alerts.showOpenFileAlertForLockedFileAtPath("/Docs/a.txt", OVFileLockOwner{"7", "Ann", "Lee", ""}, false);
    alerts.showOpenFileAlertForLockedFileAtPath("/Docs/a.txt", OVFileLockOwner{"7", "Ann", "Lee", ""}, false);
    EXPECT_EQ(shown, std::vector<std::string>{"/Docs/a.txt by 7"});
    alerts.enableAlert("/Docs/a.txt");
    // Taking the arming back works under another spelling of the path as well, so the list stays
    // at the one alert shown earlier.
    alerts.disableAlert("/Docs/A.txt");
    alerts.showOpenFileAlertForLockedFileAtPath("/Docs/a.txt", std::nullopt, true);
    EXPECT_EQ(shown.size(), 1u);
}

// The text a pattern's matches begin with, which lets a path without it go unsearched.
TEST(DKFilesystemUnwantedItemValidatorChain, FindsTheTextEveryMatchOfAPatternBeginsWith)
{
    // The text may be shorter than possible but must never claim too much. In "ab?c" the "b" may
    // be absent, so only "a" is certain; "ab+" gives "a" too, which is less than it could but
    // still true. A leading "^" is passed over and an escaped character counts as itself. A group,
    // a class or a bare dot ends the text, and an alternative at the top level leaves none, while
    // the one inside "x(a|b)" still leaves "x".
    const std::pair<const char*, const char*> cases[] = {
        {R"(\.sb-.+-)", ".sb-"},
        {R"(\(A Document Being Saved By)", "(A Document Being Saved By"},
        {R"(\/Scr_\d{10}$)", "/Scr_"},
        {R"(\~.skp$)", "~"},
        {R"(TestFile($|\d{3,5}-\d{9,13}$))", "TestFile"},
        {R"(^\.sb)", ".sb"},
        {"ab?c", "a"},
        {"ab*", "a"},
        {"ab+", "a"},
        {"ab{2}", "a"},
        {R"(\d{5}$)", ""},
        {"(ab)", ""},
        {"[ab]c", ""},
        {"a|b", ""},
        {"x(a|b)", "x"},
        {R"(a\|b)", "a|b"},
        {"[|]x", ""},
        {"[[:alnum:](]|x", ""},
        {"[]|]x", ""},
        {".x", ""},
        {"", ""},
    };
    for (const auto& [pattern, literal] : cases)
        EXPECT_EQ(DKFilesystemUnwantedItemValidatorChain::leadingLiteral(pattern), literal) << pattern;
}

// Skipping the search of a path that lacks a pattern's leading text never changes an answer.
TEST(DKFilesystemUnwantedItemValidatorChain, APatternCheckAnswersAsASearchOfTheWholePathWould)
{
    // Some patterns have a leading text and some, such as "a|bc" and "[|]x", have none, so both
    // the shortcut and the full search are put to work.
    const char* const patterns[] = {
        R"(\.sb-.+-)", R"(\.TemporaryItems(\/|$))", R"(TestFile($|\d{3,5}-\d{9,13}$))", R"(\/Scr_\d{10}$)",
        R"(ai\d{10,14}.*\.(ai|pdf)$)", R"(~[[:alnum:]]{8}-[[:alnum:]]{4}\.prproj$)", R"(\.mproject\/~\$PackageLock\.nosync$)",
        "ab?c", "a|bc", "[|]x", "x(a|b)y",
    };
    // Paths that match stand next to ones that just miss: "Scr_0123456789" has the ten digits its
    // pattern asks for and "Scr_012345678" only nine; "TestFile" has a twin with a small "f".
    const char* const paths[] = {
        "/Docs/a.txt", "/Docs/.sb-abc-x", "/Docs/.sb-", "/.TemporaryItems", "/a/.TemporaryItems/b", "/a/TemporaryItems",
        "/TestFile", "/TestFile123-123456789", "/Testfile", "/x/Scr_0123456789", "/x/Scr_012345678", "/ai12345678901.pdf",
        "/abc12345678-abcd.prproj", "/p/~abc12345-abcd.prproj", "/m.mproject/~$PackageLock.nosync", "/ac", "/abc", "/abbc",
        "/bc", "/a", "/|x", "/x", "/xay", "/xby", "/xy",
    };
    for (const char* pattern : patterns) {
        // One chain for each pattern, so that no other pattern can be the one that refused the
        // path.
        DKFilesystemUnwantedItemValidatorChain chain;
        chain.addUnwantedItemRegexValidator({pattern});
        const std::regex search(pattern);
        for (const char* path : paths) {
            auto result = chain.validateObject(path, path);
            ASSERT_TRUE(result) << pattern << " " << path;
            // An empty answer means unwanted, so it must be empty exactly when a plain search of
            // the path finds the pattern.
            EXPECT_EQ(result->empty(), std::regex_search(std::string(path), search)) << pattern << " on " << path;
        }
    }
}

// The server-item check tests a name's beginning and end before it runs the pattern: its answers are
// those of the whole-name match, for names built around every alternative of the pattern and their near
// misses.
TEST(DKFilesystemUnwantedItemValidatorChain, AServerItemCheckAnswersAsAMatchOfTheWholeNameWould)
{
    // Every beginning is joined with every middle and every ending: 21 times 18 times 30, or 11340
    // names. The pieces include near misses, such as ".dwl3" beside ".dwl2", and line breaks.
    const char* const beginnings[] = {"", ".", "._", ".~", "~", "~$", "a", "aa", "aab", "atmp", "autorun", "w",
                                      "-", "t", "thumbs", "desktop", "icon", "powerpoint temp", "x", "s1", "A"};
    const char* const middles[] = {"", "x", "12345", "abcd1234", "word work file", "-spotlight", ".ds_store",
                                   "ds_store", ".metadata_never_index", "thumbs.db", "thumbsXdb", "powerpoint temp",
                                   "desktop.ini", "autorun.inf", "icon\r", "\n", "~", "."};
    const char* const endings[] = {"", ".tmp", "tmp", ".part", ".dwl", ".dwl2", ".dwl3", ".ac$", ".sv$", ".sas.b12",
                                   ".sas.b1", ".sas.bx2", ".~vsdx", "~vsdx", "~", "._orv_", "._attribs_", "._rights_",
                                   ".docx", ".doc (deleted)", ".pptx\t(deleted)", ".SLDPRT", ".sldasm", ".abcd",
                                   ".abcde", "~.", "-spotlight", "\n", ".bin", ".TMP"};
    DKFilesystemUnwantedItemValidatorChain chain;
    chain.addUnwantedServerItemValidator();
    // The reference is built from the very pattern the chain uses, so a change to the pattern
    // moves both sides, and the test keeps checking only the shortcut.
    const std::regex serverItems(DKFilesystemUnwantedItemValidatorChain::kServerItemPattern);
    std::size_t unwanted = 0;
    for (const char* beginning : beginnings) {
        for (const char* middle : middles) {
            for (const char* ending : endings) {
                const std::string path = std::string("/Docs/") + beginning + middle + ending;
                auto result = chain.validateObject(path, path);
                ASSERT_TRUE(result) << path;
                // Dropping six characters removes "/Docs/" and leaves the bare name. This is a
                // match of the whole name, not a search within it. When all three pieces are
                // empty, the name is empty too.
                const bool matches = std::regex_match(path.substr(6), serverItems);
                EXPECT_EQ(result->empty(), matches) << path;
                unwanted += matches;
            }
        }
    }
    // Both answers are common among the names, so the comparison means something.
    EXPECT_GT(unwanted, 1000u);
    // With 11340 names in all, these bounds leave more than a thousand on either side. A shortcut
    // that always gave one answer could not pass unnoticed.
    EXPECT_LT(unwanted, 10000u);
    // A "no" from the quick test is final, since the pattern is then not run. It may say "maybe"
    // too often but must never say "no" to a name the pattern matches. These ordinary names and
    // near misses should be turned away at once.
    for (const char* name : {"s1.bin", "report.docx", "holiday photo.jpg", "data.tmpx", "b.dwl12"})
        EXPECT_FALSE(DKFilesystemUnwantedItemValidatorChain::mayBeServerItem(name)) << name;
}
