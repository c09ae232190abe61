// The cloud files hidden under a temporary name, kept in the drive's file across restarts: each start is a
// new container over the same file, as the daemon makes one at each mount. Kept are only those hidings,
// only while the temporary copy exists, and each ends as it ends within a run; a damaged file hides nothing.
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "FileSystem/Metadata/DKHierarchyPathDeleteContainer.h"
#include "tests/support/TemporaryFolder.h"

namespace {

class TemporaryNameHidingsTest : public ::testing::Test {
protected:
    // A container as the daemon makes it at a start, with these temporary copies on disk.
    std::unique_ptr<DKHierarchyPathDeleteContainer> start(std::set<std::string> copies = {"/Docs/y.tmp"})
    {
        auto container = std::make_unique<DKHierarchyPathDeleteContainer>();
        container->keepTemporaryNameHidings(m_file, [copies](const std::string& path) { return copies.contains(path); });
        return container;
    }
    void writeStore(const std::string& bytes) { std::ofstream(m_file, std::ios::binary) << bytes; }

    TemporaryFolder m_folder{"orvane-hidings"};
    std::filesystem::path m_file = m_folder / temporarynamehidings::kFileName;
};

}  // namespace

// The user's case and its neighbours: `mv c y.tmp` keeps c hidden at the next start, the batched delete
// of e is not kept, a copy renamed to another temporary name takes its hiding along, and a start whose
// copy is gone (removed, or renamed to an ordinary name) shows the cloud file again, for good.
TEST_F(TemporaryNameHidingsTest, AHidingOutlivesARestartWhileItsTemporaryCopyExists)
{
    {
        auto run = start();
        run->hideUnderTemporaryName("/Docs/c", 100.0, "/Docs/y.tmp");
        run->hideUnderTemporaryName("/Docs/d", 100.0, "/Docs/d.tmp");
        run->temporaryCopyRenamed("/Docs/d.tmp", "/Docs/z.tmp");
        run->scheduleDeleteAtPath("/Docs/e", 100.0);
        EXPECT_TRUE(run->isPathMarkedDeleted("/Docs/e"));
    }
    {
        auto run = start({"/Docs/y.tmp", "/Docs/z.tmp"});
        EXPECT_TRUE(run->isPathMarkedDeleted("/Docs/c"));
        EXPECT_TRUE(run->isPathMarkedDeleted("/Docs/c", 90.0));  // the cloud's older file stays hidden
        EXPECT_TRUE(run->isPathMarkedDeleted("/Docs/d"));
        EXPECT_FALSE(run->isPathMarkedDeleted("/Docs/e"));
        EXPECT_FALSE(run->isPathMarkedDeleted("/Docs/y.tmp"));
    }
    // y.tmp was removed while the daemon was not running; z.tmp stays.
    start({"/Docs/z.tmp"});
    {
        auto run = start({"/Docs/y.tmp", "/Docs/z.tmp"});  // a y.tmp made later hides nothing
        EXPECT_FALSE(run->isPathMarkedDeleted("/Docs/c"));
        EXPECT_TRUE(run->isPathMarkedDeleted("/Docs/d"));
    }
    EXPECT_EQ(temporarynamehidings::load(m_file),
              (TemporaryNameHidings{{"/Docs/d", TemporaryNameHiding{100.0, "/Docs/z.tmp"}}}));
}

// Within a run a hiding ends when the name is taken again, the path is deleted or scheduled anew, or a
// newer cloud item shows under it; each end is kept, so the next start shows the cloud's file.
TEST_F(TemporaryNameHidingsTest, AHidingThatEndsInARunStaysEndedAfterARestart)
{
    struct Case {
        const char* label;
        void (*end)(DKHierarchyPathDeleteContainer& container);
        bool hiddenInTheRun;
    };
    const Case cases[] = {
        {"name taken again", [](DKHierarchyPathDeleteContainer& c) { c.unmarkPathDeleted("/Docs/c"); }, false},
        {"newer cloud item", [](DKHierarchyPathDeleteContainer& c) { (void)c.isPathMarkedDeleted("/Docs/c", 150.0); }, false},
        {"deleted in the cloud", [](DKHierarchyPathDeleteContainer& c) { c.markDeletedAtPath("/Docs/c", 100.0); }, true},
        {"batched delete", [](DKHierarchyPathDeleteContainer& c) { c.scheduleDeleteAtPath("/Docs/c", 100.0); }, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        std::filesystem::remove(m_file);
        {
            auto run = start();
            run->hideUnderTemporaryName("/Docs/c", 100.0, "/Docs/y.tmp");
            test.end(*run);
            EXPECT_EQ(run->isPathMarkedDeleted("/Docs/c"), test.hiddenInTheRun);
        }
        EXPECT_FALSE(start()->isPathMarkedDeleted("/Docs/c"));
        EXPECT_EQ(temporarynamehidings::load(m_file), TemporaryNameHidings{});
    }
}

// The user's case: `mv Sub/c Sub/y.tmp; mv Sub Moved` showed the cloud's Moved/c beside Moved/y.tmp, and
// the next start dropped the hiding as "copy gone". The folder's move takes its scheduled, deleted and
// kept entries along (a hiding of a file elsewhere whose copy is in the folder follows the copy), in
// the run and in the kept file; names beside the folder that only begin like it stay where they are.
TEST_F(TemporaryNameHidingsTest, AFoldersMoveTakesItsHidingsAndMarksAlong)
{
    {
        auto run = start({"/Docs/Sub/y.tmp", "/Docs/Sub/z.tmp"});
        run->hideUnderTemporaryName("/Docs/Sub/c", 100.0, "/Docs/Sub/y.tmp");
        run->hideUnderTemporaryName("/Docs/d", 100.0, "/Docs/Sub/z.tmp");
        run->scheduleDeleteAtPath("/Docs/Sub/Deep/e", 100.0);
        run->markDeletedAtPath("/Docs/Sub/f", 100.0);
        run->scheduleDeleteAtPath("/Docs/Sub 2/g", 100.0);
        run->moveFolderMarks("/Docs/Sub", "/Moved");
        for (const char* hidden : {"/Moved/c", "/Docs/d", "/Moved/Deep/e", "/Moved/f", "/Docs/Sub 2/g"})
            EXPECT_TRUE(run->isPathMarkedDeleted(hidden, 90.0)) << hidden;
        for (const char* shown : {"/Docs/Sub/c", "/Docs/Sub/Deep/e", "/Docs/Sub/f", "/Moved/y.tmp", "/Moved 2/g"})
            EXPECT_FALSE(run->isPathMarkedDeleted(shown)) << shown;
    }
    EXPECT_EQ(temporarynamehidings::load(m_file),
              (TemporaryNameHidings{{"/Docs/d", TemporaryNameHiding{100.0, "/Moved/z.tmp"}},
                                    {"/Moved/c", TemporaryNameHiding{100.0, "/Moved/y.tmp"}}}));
    auto run = start({"/Moved/y.tmp", "/Moved/z.tmp"});
    EXPECT_TRUE(run->isPathMarkedDeleted("/Moved/c"));
    EXPECT_TRUE(run->isPathMarkedDeleted("/Docs/d"));
    EXPECT_FALSE(run->isPathMarkedDeleted("/Docs/Sub/c"));
}

// A missing, empty, damaged or foreign file hides nothing and does not stop the container, which writes
// a sound file at its next hiding; entries of the wrong form are skipped, the sound ones kept.
TEST_F(TemporaryNameHidingsTest, ADamagedFileHidesNothingAndIsReplaced)
{
    const char* damaged[] = {"", "{\"hidden\": [{\"path\": \"/Docs/c\"", "[]", "{\"hidden\": 3}", "\x01\x02 not json"};
    for (const auto* bytes : damaged) {
        SCOPED_TRACE(bytes);
        writeStore(bytes);
        auto run = start();
        EXPECT_FALSE(run->isPathMarkedDeleted("/Docs/c"));
        run->hideUnderTemporaryName("/Docs/c", 100.0, "/Docs/y.tmp");
        EXPECT_TRUE(start()->isPathMarkedDeleted("/Docs/c"));
    }
    std::filesystem::remove(m_file);
    EXPECT_FALSE(start()->isPathMarkedDeleted("/Docs/c"));

    writeStore(R"({"hidden": [7, {"path": "/Docs/a", "date": "old", "temporaryPath": "/Docs/y.tmp"},
                              {"path": "/Docs/b", "date": 5}, {"path": "", "date": 5, "temporaryPath": "/Docs/y.tmp"},
                              {"path": "/Docs/c", "date": 100.5, "temporaryPath": "/Docs/y.tmp"}]})");
    auto run = start();
    EXPECT_TRUE(run->isPathMarkedDeleted("/Docs/c"));
    EXPECT_TRUE(run->isPathMarkedDeleted("/Docs/c", 100.5));
    EXPECT_FALSE(run->isPathMarkedDeleted("/Docs/a"));
    EXPECT_FALSE(run->isPathMarkedDeleted("/Docs/b"));
}
