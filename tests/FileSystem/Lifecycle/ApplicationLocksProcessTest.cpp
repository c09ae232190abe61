// The program behind an open decides its lock, seen through a real mount of the real daemon over the
// fake cloud: a shell copied under an editor's name that opens a file for reading locks it in the cloud
// until it closes it, the same shell under a browser's name (a program that never locks) does not. Under
// an image thumbnailer's name it reads the service's rendition of a large image, and an editor that
// reads the image afterwards gets the image itself.
#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/ChildProcesses.h"

namespace {

using namespace daemonprocess;

// A program that opens a file for reading, says "opened" and keeps it open until its input ends.
class HoldingProgram {
public:
    HoldingProgram(const fs::path& program, const fs::path& file)
        : m_process(program.string(), {"-c", "exec 3< \"$1\" && echo opened && { read line; exit 0; }",
                                       program.filename().string(), file.string()})
    {
    }

    // True once the program has the file open (bounded).
    bool waitUntilOpened() { return m_process.waitForLineStartingWith("opened", kWait).has_value(); }
    // Closes its input: it closes the file and ends. Its exit status (-1 when it did not end in time).
    int end()
    {
        m_process.closeInput();
        return m_process.waitForExit(kWait).value_or(-1);
    }

private:
    ChildProcess m_process;
};

class ApplicationLocksProcessTest : public DaemonProcessFixture {
protected:
    std::vector<std::string> lockActions(const std::string& cloudPath) const
    {
        std::vector<std::string> actions;
        for (auto& request : requestsTo("POST", "/api/v1/fs" + cloudPath)) {
            auto body = nlohmann::json::parse(request.body, nullptr, false);
            auto action = body.is_object() ? body.value("action", "") : "";
            if (action == "lock" || action == "unlock")
                actions.push_back(action);
        }
        return actions;
    }
    // A copy of the shell under `name`: the kernel names the process's executable so.
    fs::path programNamed(const std::string& name)
    {
        fs::create_directories(m_base / "programs");
        auto program = m_base / "programs" / name;
        fs::copy_file("/bin/sh", program, fs::copy_options::overwrite_existing);
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }
};

TEST_F(ApplicationLocksProcessTest, AReadOpenLocksForAnEditorAndNotForABrowser)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    HoldingProgram browser(programNamed("firefox"), mountPath() / "Docs/b.txt");
    ASSERT_TRUE(browser.waitUntilOpened()) << readFile(m_base / "daemon.out");
    HoldingProgram editor(programNamed("gedit"), mountPath() / "Docs/a.txt");
    ASSERT_TRUE(editor.waitUntilOpened()) << readFile(m_base / "daemon.out");

    // The editor's lock is sent while it holds the file (after the locking engine's gathering time); the
    // browser opened its file first, so its lock would have been sent by then.
    EXPECT_TRUE(eventually([&] { return !lockActions("/Docs/a.txt").empty(); })) << readFile(m_base / "daemon.out");
    EXPECT_EQ(lockActions("/Docs/a.txt").front(), "lock");
    EXPECT_TRUE(lockActions("/Docs/b.txt").empty()) << "a browser locked what it read";

    EXPECT_EQ(editor.end(), 0);
    EXPECT_EQ(browser.end(), 0);
    EXPECT_TRUE(eventually([&] {
        auto actions = lockActions("/Docs/a.txt");
        return !actions.empty() && actions.back() == "unlock";
    })) << testing::PrintToString(lockActions("/Docs/a.txt"));
    EXPECT_TRUE(lockActions("/Docs/b.txt").empty());
}

// Over TLS, as the service's thumbnail addresses are.
class ThumbnailsProcessTest : public ApplicationLocksProcessTest {
protected:
    ThumbnailsProcessTest() { m_cloudOverTLS = true; }

    // The first line of the file (up to its end when it has no line break) as a program of that name
    // reads it (the shell's own read).
    std::optional<std::string> firstLineAs(const std::string& name, const fs::path& file)
    {
        ChildProcess reader(programNamed(name).string(),
                            {"-c", "IFS= read -r line < \"$1\"; printf 'line:%s\\n' \"$line\"", name, file.string()});
        if (!reader.started())
            return std::nullopt;
        auto line = reader.waitForLineStartingWith("line:", std::chrono::seconds(60));
        reader.waitForExit(std::chrono::seconds(30));
        if (!line)
            return std::nullopt;
        return line->substr(5);
    }
};

TEST_F(ThumbnailsProcessTest, AThumbnailerReadsTheRenditionAndAnEditorTheImage)
{
    std::string image = "PNGDATA\n" + std::string(2 * 1024 * 1024, 'p');
    writeCloudFile("Docs/big.png", image);
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    auto rendition = firstLineAs("gdk-pixbuf-thumbnailer", mountPath() / "Docs/big.png");
    ASSERT_TRUE(rendition) << readFile(m_base / "daemon.out");
    EXPECT_TRUE(rendition->starts_with("RENDITION ")) << *rendition;
    EXPECT_TRUE(rendition->ends_with(" 480x480")) << *rendition;
    EXPECT_TRUE(requestsTo("GET", "/api/v1/fs-content/Docs/big.png").empty()) << "the image was downloaded";
    ASSERT_FALSE(requestsTo("GET", "/opendocument.do").empty());

    EXPECT_EQ(firstLineAs("gedit", mountPath() / "Docs/big.png"), "PNGDATA") << "the rendition stayed in the page cache";
    // A small file is read as it is, also by the thumbnailer.
    EXPECT_EQ(firstLineAs("gdk-pixbuf-thumbnailer", mountPath() / "Docs/a.txt"), "hello world");
}

}  // namespace
