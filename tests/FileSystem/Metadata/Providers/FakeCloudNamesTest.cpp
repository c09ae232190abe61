// The fake cloud's names, as the service has them: one item per name in a folder without regard to
// letter case and Unicode composition. Uploads, folder creation, moves, downloads and listings through
// any spelling reach the one item and keep its spelling.
#include <httplib.h>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "Platform/Text/JsonText.h"

namespace {

// Written as byte escapes so the two stay different strings for the same visible word: 5 bytes
// against 6, equal only after Unicode normalization.
const std::string kComposed = "caf\xc3\xa9";      // é precomposed
const std::string kDecomposed = "cafe\xcc\x81";   // e and a combining acute accent

// Talks to the fixture's cloud over plain HTTP instead of the program's API client, so apart from
// URL encoding a spelling reaches the service as the test wrote it.
class FakeCloudNamesTest : public CloudFixture {
protected:
    httplib::Result upload(const std::string& path, const std::string& body)
    {
        return client().Post("/api/v1/fs-content" + path, body, "application/octet-stream");
    }
    // The second request has to carry the upload id the first was answered with, which ties the
    // two chunks together. A first chunk without a response or with a status other than 200 is
    // returned as it is, so the caller's checks fail on it.
    httplib::Result uploadInChunks(const std::string& path, const std::string& first, const std::string& second)
    {
        auto started = client().Post("/api/v1/fs-content-chunked" + path, {{"X-Orvane-Chunk-Num", "1"}}, first,
                                     "application/octet-stream");
        if (!started || started->status != 200)
            return started;
        return client().Post("/api/v1/fs-content-chunked" + path,
                             {{"X-Orvane-Chunk-Num", "2"}, {"X-Orvane-Last-Chunk", "true"},
                              {"X-Orvane-Upload-Id", started->get_header_value("X-Orvane-Upload-Id")}},
                             second, "application/octet-stream");
    }
    // A failure comes back as its status in angle brackets, such as <404>, or <0> when no response
    // arrived, so a comparison with the expected body fails and prints the cause.
    std::string download(const std::string& path)
    {
        auto result = client().Get("/api/v1/fs-content" + path);
        return result && result->status == 200 ? result->body : "<" + std::to_string(result ? result->status : 0) + ">";
    }
    // The names of the folder's listing, files and folders.
    std::multiset<std::string> listed(const std::string& folder)
    {
        // A multiset rather than a set, so that a name listed twice counts twice. A failed request
        // leaves it empty.
        std::multiset<std::string> names;
        auto result = client().Get("/api/v1/fs" + folder);
        if (!result || result->status != 200)
            return names;
        auto body = parseJsonText(result->body);
        for (const char* kind : {"files", "folders"})
            for (const auto& entry : (*body)[kind])
                names.insert(entry["name"].get<std::string>());
        return names;
    }
    // Made on first use, since the base URL needs the fixture's cloud to exist; later requests of
    // the same test share it.
    httplib::Client& client()
    {
        if (!m_client)
            m_client = std::make_unique<httplib::Client>(m_cloud->baseURL());
        return *m_client;
    }
    std::unique_ptr<httplib::Client> m_client;
};

}  // namespace

TEST_F(FakeCloudNamesTest, EverySpellingOfANameIsOneItemUnderTheSpellingItWasMadeWith)
{
    struct Case {
        std::string made;        // the first upload's path
        std::string other;       // the second upload's path, another spelling
        std::string kept;        // the name the folder lists
        bool chunked;
    };
    // In the last case the folder, the letter case and the composition all differ at once. Its "
    // 2" keeps it apart from the third case, whose name would otherwise be the same one.
    const Case cases[] = {
        {"/Docs/case.txt", "/Docs/CASE.txt", "case.txt", false},
        {"/Docs/Mixed.TXT", "/docs/mixed.txt", "Mixed.TXT", true},
        {"/Docs/" + kDecomposed + ".txt", "/Docs/" + kComposed + ".txt", kDecomposed + ".txt", false},
        {"/Docs/" + kComposed + " 2.txt", "/DOCS/CAFE\xcc\x81 2.TXT", kComposed + " 2.txt", true},
    };
    for (const auto& [made, other, kept, chunked] : cases) {
        SCOPED_TRACE(other);
        auto first = upload(made, "first");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->status, 201);
        auto second = chunked ? uploadInChunks(other, "sec", "ond") : upload(other, "second");
        ASSERT_TRUE(second);
        EXPECT_EQ(second->status, 200) << "the second spelling replaces the file";
        EXPECT_EQ(parseJsonText(second->body).value_or(nullptr).value("path", ""), "/Docs/" + kept);
        EXPECT_EQ(listed("/Docs").count(kept), 1u);
        EXPECT_EQ(download(made), "second");
        EXPECT_EQ(download(other), "second");
        EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs" / kept));
    }
    // The count in the loop looks only for the kept spelling; the whole listing would also show a
    // leftover under the other one. Three entries of the fixture and four cases make exactly seven
    // names.
    std::multiset<std::string> expected = {"Sub", "a.txt", "b.txt"};
    for (const auto& entry : cases)
        expected.insert(entry.kept);
    EXPECT_EQ(listed("/docs"), expected) << "one entry per name";
}

TEST_F(FakeCloudNamesTest, FoldersAndMovesKeepNamesUniqueInAnySpelling)
{
    auto makeFolder = [&](const std::string& parent, const std::string& name) {
        auto result = client().Post("/rest/public/1.0/fsi/contents", jsonText({{"parentPath", parent}, {"name", name}}),
                                    "application/json");
        return result ? result->status : 0;
    };
    auto move = [&](const std::string& from, const std::string& to) {
        auto result = client().Post("/api/v1/fs" + from, jsonText({{"action", "move"}, {"destination", to}}),
                                    "application/json");
        return result ? result->status : 0;
    };
    EXPECT_EQ(makeFolder("/Docs", "SUB"), 409);
    EXPECT_EQ(makeFolder("/docs", "New"), 201);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "root/Docs/New")) << "made in the folder's own spelling";
    EXPECT_EQ(makeFolder("/Docs", "new"), 409);

    // The refusal has to leave a.txt in place, since the next move starts from it.
    EXPECT_EQ(move("/Docs/a.txt", "/Docs/B.TXT"), 409) << "another item has that name";
    // The name found at the destination belongs to the item being moved, so it is no conflict and
    // only the spelling changes.
    EXPECT_EQ(move("/docs/A.TXT", "/Docs/A.txt"), 200) << "a rename to another spelling of its own name";
    EXPECT_EQ(listed("/Docs"), (std::multiset<std::string>{"A.txt", "New", "Sub", "b.txt"}));
    EXPECT_EQ(download("/Docs/a.txt"), "hello world");
    // The parent is matched in any spelling, so the file lands in Docs/Sub, while the last part of
    // the destination is taken as written.
    EXPECT_EQ(move("/Docs/A.txt", "/docs/sub/Moved.txt"), 200);
    EXPECT_EQ(listed("/Docs/Sub"), (std::multiset<std::string>{"Moved.txt"}));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/Sub/Moved.txt"));
    auto deleted = client().Delete("/api/v1/fs/DOCS/SUB/moved.TXT");
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->status, 200);
    EXPECT_TRUE(listed("/Docs/Sub").empty());
}
