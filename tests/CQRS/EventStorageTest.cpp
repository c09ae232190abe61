// The in-memory storage, the event file (format, restart, torn records) and its line reader.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Platform/Text/Base64.h"
#include "CQRS/EventStore.h"
#include "CQRS/FileEventStorage.h"
#include "CQRS/InMemoryEventStorage.h"
#include "CQRS/LocalEventBus.h"
#include "CQRS/StreamReader.h"
#include "CQRSTestSupport.h"

namespace cqrs::test {
namespace {

using Strings = std::vector<std::string>;

// Takes the sequence by value and reads it to its end. A StartedEvent becomes "StartedEvent:A:1",
// and an event without a value becomes "StoppedEvent:A".
Strings describe(EventSequence sequence)
{
    Strings out;
    for (const auto& event : sequence) {
        std::string text = std::string(event->kindName()) + ":" + event->entityId();
        if (const auto* started = event->as<StartedEvent>())
            text += ":" + std::to_string(started->value);
        out.push_back(text);
    }
    return out;
}

// Binary mode keeps the bytes as they are on disk, so the size of the result can be used to cut
// the file at an exact byte. A file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Writes past the storage, straight to the end of the file. It adds no line feed, so the caller
// must supply one to end the record.
void appendRaw(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

// A final line feed adds no empty entry: "a\nb" and "a\nb\n" both give two lines. An empty line in
// the middle is kept, and empty text gives no lines.
Strings splitLines(const std::string& text)
{
    Strings lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // After a final line feed this equals the text size, which ends the loop.
        start = end + 1;
    }
    return lines;
}

TEST(InMemoryEventStorage, KeepsOrderOverallAndPerEntity)
{
    InMemoryEventStorage storage;
    // The in-memory storage reports a type as registered without any registerEvent call, unlike
    // the file storage below.
    EXPECT_TRUE(storage.isRegistered<StartedEvent>());
    ASSERT_TRUE(storage.store(std::make_shared<const StartedEvent>("A", 1)));
    ASSERT_TRUE(storage.store(std::make_shared<const StartedEvent>("B", 2)));
    ASSERT_TRUE(storage.store(std::make_shared<const StartedEvent>("A", 3)));
    auto all = storage.load();
    // A sequence is a copy: a later store does not change it.
    ASSERT_TRUE(storage.store(std::make_shared<const StoppedEvent>("A")));
    // The StoppedEvent stored after load is absent here, while the fresh load of "A" on the next
    // line includes it.
    EXPECT_EQ(describe(std::move(*all)), (Strings{"StartedEvent:A:1", "StartedEvent:B:2", "StartedEvent:A:3"}));
    EXPECT_EQ(describe(*storage.load("A")), (Strings{"StartedEvent:A:1", "StartedEvent:A:3", "StoppedEvent:A"}));
    // An unknown id is not an error: the load succeeds with an empty sequence.
    EXPECT_TRUE(describe(*storage.load("C")).empty());
}

// Declaration order matters: m_file is built from m_directory, and m_logger from m_backend, so
// each must follow the member it uses.
class FileEventStorageTest : public ::testing::Test {
protected:
    // Each call builds a new storage over the same file, which is how the tests imitate a restart.
    // With registerTypes false it starts without knowing any event type.
    std::shared_ptr<FileEventStorage> makeStorage(bool registerTypes = true)
    {
        auto storage = std::make_shared<FileEventStorage>(m_file, m_logger);
        if (registerTypes) {
            storage->registerEvent<StartedEvent>();
            storage->registerEvent<StoppedEvent>();
        }
        return storage;
    }
    // The logger works through its own queue, so it is flushed first; otherwise a message still
    // waiting there could be missed. Levels are dropped and just the texts are returned.
    Strings logged()
    {
        m_logger->flush();
        Strings out;
        for (const auto& [message, level] : m_backend->messages())
            out.push_back(message);
        return out;
    }

    TemporaryFolder m_directory;
    std::filesystem::path m_file = m_directory.path() / "events.jsonl";
    std::shared_ptr<RecordingLogBackend> m_backend = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> m_logger =
        std::make_shared<Logger>(Logger::Backends{m_backend}, DispatchQueue::createSerial("test.logger"));
};

TEST_F(FileEventStorageTest, WritesOneJsonLinePerEventWithKindAndBase64Event)
{
    auto storage = makeStorage();
    // Creating the storage does not touch the disk; the file appears with the first successful
    // store.
    EXPECT_FALSE(std::filesystem::exists(m_file));
    ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("a", 1)));
    EXPECT_TRUE(std::filesystem::exists(m_file));
    ASSERT_TRUE(storage->store(std::make_shared<const StoppedEvent>("a")));

    auto text = readFile(m_file);
    // Two line feeds, one of them the last byte, mean that each record is ended by its own line
    // feed instead of being separated from the next.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    ASSERT_EQ(text.back(), '\n');
    auto lines = splitLines(text);
    ASSERT_EQ(lines.size(), 2u);
    auto first = nlohmann::json::parse(lines[0]);
    // Exactly two fields: a third one in the record would fail here.
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(first["kind"], "StartedEvent");
    // Decoding and then parsing compares the content, {"id":"a","value":1}, and does not depend on
    // key order or spacing in the encoded text.
    EXPECT_EQ(nlohmann::json::parse(*Base64::decode(first["event"].get<std::string>())),
              (nlohmann::json{{"id", "a"}, {"value", 1}}));
    EXPECT_EQ(nlohmann::json::parse(lines[1])["kind"], "StoppedEvent");
}

TEST_F(FileEventStorageTest, EventsAreReadBackByAFreshStorageAfterARestart)
{
    {
        auto storage = makeStorage();
        ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("a", 1)));
        ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("b", 2)));
        ASSERT_TRUE(storage->store(std::make_shared<const StoppedEvent>("a")));
    }
    // A new process: a new store over the same file, types registered by observing them.
    auto publishing = DispatchQueue::createSerial("test.publishing");
    // Nothing is registered on the storage directly, so the types can come only from the two
    // registerObserver calls on the store.
    auto storage = makeStorage(/*registerTypes=*/false);
    auto store = EventStore::create(std::make_shared<LocalEventBus>(), storage, publishing);
    // The observers do nothing. They are here because observing a type through the store also
    // registers it with the storage, which needs that to turn a line back into an event.
    store->registerObserver<StartedEvent>(std::make_shared<FunctionEventObserver>([](const EventPtr&) -> Status { return {}; }));
    store->registerObserver<StoppedEvent>(std::make_shared<FunctionEventObserver>([](const EventPtr&) -> Status { return {}; }));
    EXPECT_EQ(describe(*store->loadEvents("a")), (Strings{"StartedEvent:a:1", "StoppedEvent:a"}));
    EXPECT_EQ(describe(*storage->load()), (Strings{"StartedEvent:a:1", "StartedEvent:b:2", "StoppedEvent:a"}));
    EXPECT_TRUE(logged().empty());
}

TEST_F(FileEventStorageTest, UnregisteredKindFailsAndLeavesTheFileUnchanged)
{
    auto storage = makeStorage(/*registerTypes=*/false);
    EXPECT_FALSE(storage->isRegistered<StartedEvent>());
    // The kind is refused before anything is written, so a first store that fails does not even
    // create the file.
    auto result = storage->store(std::make_shared<const StartedEvent>("a", 1));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, FileEventStorageError::kDomain);
    EXPECT_EQ(result.error().code, FileEventStorageError::unregisteredEncoder);
    EXPECT_EQ(result.error().userInfo["kind"], "StartedEvent");
    EXPECT_FALSE(std::filesystem::exists(m_file));
    storage->registerEvent<StartedEvent>();
    EXPECT_TRUE(storage->isRegistered<StartedEvent>());
}

TEST_F(FileEventStorageTest, MissingFileReadsAsEmpty)
{
    auto storage = makeStorage();
    // A missing file is the normal state before the first store, so load succeeds with no events
    // instead of reporting an error.
    auto all = storage->load();
    ASSERT_TRUE(all);
    EXPECT_TRUE(describe(std::move(*all)).empty());
    EXPECT_TRUE(describe(*storage->load("a")).empty());
}

TEST_F(FileEventStorageTest, LastLineWithoutLineFeedIsStillRead)
{
    {
        auto storage = makeStorage();
        ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("a", 1)));
        ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("a", 2)));
    }
    auto text = readFile(m_file);
    // Cuts one byte, the final line feed. The second record itself is still complete, so both
    // events must come back.
    std::filesystem::resize_file(m_file, text.size() - 1);
    EXPECT_EQ(describe(*makeStorage()->load("a")), (Strings{"StartedEvent:a:1", "StartedEvent:a:2"}));
}

TEST_F(FileEventStorageTest, TornLastRecordIsSkippedWithALogAndDoesNotSwallowTheNextEvent)
{
    auto storage = makeStorage();
    ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("a", 1)));
    ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("a", 2)));
    // A crash in the middle of writing the second record.
    auto text = readFile(m_file);
    // Ten bytes are the line feed and the nine characters before it, closing brace included, so
    // the second line is no longer valid JSON.
    std::filesystem::resize_file(m_file, text.size() - 10);

    EXPECT_EQ(describe(*storage->load("a")), (Strings{"StartedEvent:a:1"}));
    auto afterRead = logged();
    ASSERT_EQ(afterRead.size(), 1u);
    EXPECT_NE(afterRead[0].find("skipping line 2"), std::string::npos) << afterRead[0];

    // The next append starts on a line of its own and is read back.
    ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("a", 3)));
    auto restarted = makeStorage();
    EXPECT_EQ(describe(*restarted->load("a")), (Strings{"StartedEvent:a:1", "StartedEvent:a:3"}));
    auto lines = splitLines(readFile(m_file));
    // The torn fragment stays in the file as the second line. The new event is the third, so it
    // was not glued to the fragment, where both would have been unreadable.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["kind"], "StartedEvent");
}

TEST_F(FileEventStorageTest, LinesThatYieldNoEventAreSkippedAndTheRestIsRead)
{
    auto storage = makeStorage();
    ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("a", 1)));
    // Set logs when skipping the line must leave a message. Damaged records do; a kind that is not
    // registered and an empty line are passed over silently.
    struct Case {
        const char* name;
        std::string line;
        bool logs;
    };
    std::vector<Case> cases = {
        {"not json", "{\"kind\":\"Start", true},
        {"kind missing", R"({"event":"e30="})", true},
        {"unknown kind", R"({"kind":"SomeoneElsesEvent","event":"e30="})", false},
        {"bad base64", R"({"kind":"StartedEvent","event":"%%%"})", true},
        {"payload rejected", R"({"kind":"StartedEvent","event":")" + Base64::encode(R"({"id":1})") + "\"}", true},
        {"empty line", "", false},
    };
    std::size_t expectedLogs = 0;
    // The bad lines go between two good events, so the last event can be read only if the reader
    // goes on after each of them. Four of the six cases log, so expectedLogs ends at 4.
    for (const auto& testCase : cases) {
        appendRaw(m_file, testCase.line + "\n");
        expectedLogs += testCase.logs ? 1 : 0;
    }
    ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("a", 2)));
    // The file is loaded once, so that each bad line is met, and logged, a single time before the
    // count below.
    EXPECT_EQ(describe(*storage->load()), (Strings{"StartedEvent:a:1", "StartedEvent:a:2"}));
    EXPECT_EQ(logged().size(), expectedLogs);
}

TEST_F(FileEventStorageTest, SequenceReadsLazilyAndSeesLinesAppendedBeforeItReachesTheEnd)
{
    auto storage = makeStorage();
    ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("a", 1)));
    // The sequence is taken while the file holds one event, yet it yields two. Unlike the
    // in-memory copy, it reads the file as it is iterated.
    auto sequence = storage->load();
    ASSERT_TRUE(sequence);
    ASSERT_TRUE(storage->store(std::make_shared<const StartedEvent>("a", 2)));
    EXPECT_EQ(describe(std::move(*sequence)), (Strings{"StartedEvent:a:1", "StartedEvent:a:2"}));
}

class StreamReaderTest : public ::testing::Test {
protected:
    // Rewrites the file, then reads it line by line until nextLine gives nothing. An empty line is
    // still a value, so it does not end the loop.
    Strings readAll(const std::string& contents, std::size_t chunkSize, std::string delimiter = "\n")
    {
        {
            // The inner block closes the stream, which flushes the contents to disk before the
            // reader opens the file.
            std::ofstream out(m_file, std::ios::binary | std::ios::trunc);
            out << contents;
        }
        auto reader = StreamReader::create(m_file, std::move(delimiter), chunkSize);
        // A fatal ASSERT cannot be used here because the function returns a value.
        EXPECT_TRUE(reader);
        Strings lines;
        while (auto line = (*reader)->nextLine())
            lines.push_back(*line);
        // Asking again after the end must still give nothing, not an error or a repeated line.
        EXPECT_FALSE((*reader)->nextLine());
        return lines;
    }

    TemporaryFolder m_directory;
    std::filesystem::path m_file = m_directory.path() / "lines";
};

TEST_F(StreamReaderTest, SplitsLinesWhateverTheChunking)
{
    // Longer than the largest chunk size below, so even with 4096 bytes per read the line has to
    // be put together from three chunks.
    std::string longLine(10000, 'x');
    struct Case {
        const char* name;
        std::string contents;
        std::string delimiter;
        Strings expected;
    };
    std::vector<Case> cases = {
        {"empty file", "", "\n", {}},
        {"two lines", "one\ntwo\n", "\n", {"one", "two"}},
        {"no final delimiter", "one\ntwo", "\n", {"one", "two"}},
        {"empty line between", "one\n\ntwo\n", "\n", {"one", "", "two"}},
        {"line longer than a chunk", "a\n" + longLine + "\nb\n", "\n", {"a", longLine, "b"}},
        {"delimiter split across reads", "abc<>def<>gh", "<>", {"abc", "def", "gh"}},
    };
    // Size 1 splits each two-character delimiter. With size 3, "abc<>def<>gh" is read as "abc",
    // "<>d", "ef<", ">gh", which splits the second one. Size 4096 takes each short text in one
    // read.
    for (std::size_t chunkSize : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
        for (const auto& testCase : cases) {
            SCOPED_TRACE(std::string(testCase.name) + " chunk " + std::to_string(chunkSize));
            EXPECT_EQ(readAll(testCase.contents, chunkSize, testCase.delimiter), testCase.expected);
        }
    }
}

TEST_F(StreamReaderTest, MissingFileFailsToOpen)
{
    auto reader = StreamReader::create(m_directory.path() / "absent");
    ASSERT_FALSE(reader);
    // The error code is the system's errno value, so a caller can tell a missing file from other
    // failures.
    EXPECT_EQ(reader.error().code, ENOENT);
}

}  // namespace
}  // namespace cqrs::test
