// Moves made before the restored uploads are handed to the engine: the stored records of the uploads an
// earlier run left follow each move of their file or of a folder above it (no other record does), the start
// learns where a file it hands over is now, and once it is done the moves are the engine's alone.
#include <gtest/gtest.h>

#include "CQRS/InMemoryRepository.h"
#include "FileSystem/Transfers/DaemonTransfers/RestoredUploadMoves.h"
#include "Upload/UploadCommands.h"

namespace {

upload::PreparedUpload prepared(const std::string& id, const std::string& path)
{
    upload::PreparedUpload upload;
    upload.id = id, upload.cloudPath = path, upload.versionPath = "/versions/" + id;
    return upload;
}

TEST(RestoredUploadMoves, RecordsLeftByTheLastRunFollowMovesUntilTheStartHandedThemOver)
{
    auto repository = std::make_shared<cqrs::AnyRepository<upload::PreparedUpload>>(
        std::make_shared<cqrs::InMemoryRepository<upload::PreparedUpload>>());
    for (const auto& [id, path] : {std::pair{"left-1", "/Docs/sub/x.txt"}, {"left-2", "/Docs/sub/deep/y.txt"},
                                   {"left-3", "/Docs/a.txt"}, {"left-4", "/Docs/subway/z.txt"}, {"new", "/Docs/sub/new.txt"}})
        ASSERT_TRUE(repository->save(prepared(id, path)));
    RestoredUploadMoves moves(nullptr);
    moves.track(repository, {"left-1", "left-2", "left-3", "left-4"});
    std::vector<std::string> passed;
    auto perform = [&](cqrs::CommandPtr command) {
        EXPECT_TRUE(moves.handle(command, [&](const cqrs::CommandPtr& next) -> Status {
            passed.push_back(std::string(next->kindName()));
            return {};
        }));
    };
    auto moveFolder = [](const std::string& from, const std::string& to) {
        upload::MoveDirectoryCommand c;
        c.sourcePath = from, c.targetPath = to;
        return upload::command(std::move(c));
    };
    upload::MoveFileCommand file;
    file.sourcePath = "/Docs/A.txt", file.targetPath = "/Docs/b.txt";  // letter case ignored
    perform(upload::command(std::move(file)));
    perform(moveFolder("/Docs/sub", "/Docs/renamed"));
    EXPECT_EQ(passed.size(), 2u) << "the engine still sees every move";
    auto pathOf = [&](const std::string& id) { return (*repository->find(id))->cloudPath; };
    EXPECT_EQ(pathOf("left-1"), "/Docs/renamed/x.txt");
    EXPECT_EQ(pathOf("left-2"), "/Docs/renamed/deep/y.txt");
    EXPECT_EQ(pathOf("left-3"), "/Docs/b.txt");
    EXPECT_EQ(pathOf("left-4"), "/Docs/subway/z.txt") << "a neighbour of the folder's name";
    EXPECT_EQ(pathOf("new"), "/Docs/sub/new.txt") << "the engine moves what it knows itself";

    std::vector<std::optional<std::string>> current;
    moves.restore([&](const RestoredUploadMoves::CurrentPath& currentPath, const std::set<std::string>& replaced) {
        for (const char* path : {"/Docs/sub/noted.txt", "/Docs/renamed/noted.txt", "/Docs/a.txt", "/Docs/other.txt"})
            current.push_back(currentPath(path));
        EXPECT_TRUE(replaced.empty()) << "a move replaces nothing";
    });
    EXPECT_EQ(current, (std::vector<std::optional<std::string>>{"/Docs/renamed/noted.txt", "/Docs/renamed/noted.txt", "/Docs/b.txt",
                                                                "/Docs/other.txt"}));

    perform(moveFolder("/Docs/renamed", "/Docs/later"));
    EXPECT_EQ(passed.size(), 3u);
    EXPECT_EQ(pathOf("left-1"), "/Docs/renamed/x.txt") << "after the start the engine moves its uploads";
}

// Until the start, a file saved again (a prepare of its path), removed, or renamed over holds no longer
// what the earlier run left: those uploads are replaced, stored or noted, wherever a move took them first.
// A rename that changes the letter case only is the same file.
TEST(RestoredUploadMoves, ASaveRemovalOrRenameOverARestoredFileReplacesItsUpload)
{
    auto repository = std::make_shared<cqrs::AnyRepository<upload::PreparedUpload>>(
        std::make_shared<cqrs::InMemoryRepository<upload::PreparedUpload>>());
    for (const auto& [id, path] : {std::pair{"saved", "/Docs/log5.pdf"}, {"removed", "/Docs/gone.txt"}, {"renamed-over", "/Docs/plan.txt"},
                                   {"moved-then-saved", "/Docs/b5.md"}, {"case-only", "/Docs/Case.txt"}, {"untouched", "/Docs/keep.txt"}})
        ASSERT_TRUE(repository->save(prepared(id, path)));
    RestoredUploadMoves moves(nullptr);
    moves.track(repository, {"saved", "removed", "renamed-over", "moved-then-saved", "case-only", "untouched"});
    std::size_t passed = 0;
    auto perform = [&](cqrs::CommandPtr command) {
        EXPECT_TRUE(moves.handle(command, [&](const cqrs::CommandPtr&) -> Status {
            ++passed;
            return {};
        }));
    };
    auto prepare = [](const std::string& path) {
        upload::PrepareUploadCommand c;
        c.id = "this-run-" + path, c.cloudPath = path;
        return upload::command(std::move(c));
    };
    auto moveFile = [](const std::string& from, const std::string& to) {
        upload::MoveFileCommand c;
        c.sourcePath = from, c.targetPath = to;
        return upload::command(std::move(c));
    };
    upload::RemoveFileCommand removal;
    removal.path = "/Docs/GONE.txt";
    perform(prepare("/Docs/log5.pdf.part"));
    perform(moveFile("/Docs/log5.pdf.part", "/Docs/log5.pdf"));
    perform(upload::command(std::move(removal)));
    perform(prepare("/Docs/plan.txt.tmp"));
    perform(moveFile("/Docs/plan.txt.tmp", "/Docs/plan.txt"));
    perform(moveFile("/Docs/b5.md", "/Docs/draft5.md"));
    perform(prepare("/Docs/draft5.md"));
    perform(moveFile("/Docs/Case.txt", "/Docs/case.txt"));
    EXPECT_EQ(passed, 8u) << "the engine still sees every command";

    std::set<std::string> replacedIds;
    std::vector<std::optional<std::string>> current;
    moves.restore([&](const RestoredUploadMoves::CurrentPath& currentPath, const std::set<std::string>& replaced) {
        replacedIds = replaced;
        for (const char* noted : {"/Docs/log5.pdf", "/Docs/gone.txt", "/Docs/plan.txt", "/Docs/b5.md", "/Docs/Case.txt", "/Docs/keep.txt"})
            current.push_back(currentPath(noted));
    });
    EXPECT_EQ(replacedIds, (std::set<std::string>{"saved", "removed", "renamed-over", "moved-then-saved"}));
    EXPECT_EQ(current, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                                "/Docs/case.txt", "/Docs/keep.txt"}));

    perform(prepare("/Docs/keep.txt"));
    moves.restore([&](const RestoredUploadMoves::CurrentPath&, const std::set<std::string>&) { ADD_FAILURE() << "restored twice"; });
}

}  // namespace
