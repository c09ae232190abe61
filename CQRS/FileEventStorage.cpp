// Appending events to the event file and reading them back line by line.
#include "CQRS/FileEventStorage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CQRS/StreamReader.h"
#include "Platform/FileSystem/PositionalIO.h"
#include "Platform/FileSystem/PosixError.h"
#include "Platform/Text/Base64.h"

namespace cqrs {
namespace {

constexpr std::size_t kReadChunkSize = 4096;  // bytes per read of the event file
constexpr const char* kEntryKindKey = "kind";
constexpr const char* kEntryEventKey = "event";

Status writeAll(int fileDescriptor, const std::string& bytes, const std::filesystem::path& path)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fileDescriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return makeUnexpected(posixError(errno, path.string() + ": write"));
        }
        written += static_cast<std::size_t>(count);
    }
    return {};
}

// Whether the file's last byte is something other than a line feed: a record torn by a crash.
Expected<bool> endsInsideALine(int fileDescriptor, const std::filesystem::path& path)
{
    struct stat status {};
    if (::fstat(fileDescriptor, &status) != 0)
        return makeUnexpected(posixError(errno, path.string() + ": stat"));
    if (status.st_size == 0)
        return false;
    char last = 0;
    ssize_t count = readAllAt(fileDescriptor, &last, 1, status.st_size - 1);
    if (count < 0)
        return makeUnexpected(posixError(errno, path.string() + ": read last byte"));
    return count == 1 && last != '\n';
}

// The state of one lazy pass over the file.
struct FileReadState {
    std::unique_ptr<StreamReader> reader;
    std::shared_ptr<const std::unordered_map<std::string, EventType, TransparentStringHash, std::equal_to<>>> coders;
    std::optional<std::string> id;
    std::filesystem::path path;
    std::shared_ptr<Logger> logger;
    std::size_t lineNumber = 0;
};

// Why a line gave no event; empty when the line is simply of a kind this process does not know.
struct LineOutcome {
    EventPtr event;
    std::string problem;
};

LineOutcome decodeLine(const std::string& line, const FileReadState& state)
{
    auto entry = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (entry.is_discarded() || !entry.is_object())
        return {nullptr, "not a JSON object (torn or damaged record)"};
    auto kind = entry.find(kEntryKindKey);
    auto payload = entry.find(kEntryEventKey);
    if (kind == entry.end() || !kind->is_string() || payload == entry.end() || !payload->is_string())
        return {nullptr, "record lacks its kind or event"};
    auto coder = state.coders->find(kind->get_ref<const std::string&>());
    if (coder == state.coders->end())
        return {};
    auto bytes = Base64::decode(payload->get_ref<const std::string&>());
    if (!bytes)
        return {nullptr, "event of kind " + kind->get<std::string>() + " is not valid base64"};
    auto eventJson = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
    if (eventJson.is_discarded())
        return {nullptr, "event of kind " + kind->get<std::string>() + " is not valid JSON"};
    auto event = coder->second.decode(eventJson);
    if (!event)
        return {nullptr, "event of kind " + kind->get<std::string>() + " cannot be decoded: " + event.error().message};
    return {std::move(*event), {}};
}

std::optional<EventPtr> nextEvent(FileReadState& state)
{
    while (auto line = state.reader->nextLine()) {
        ++state.lineNumber;
        if (line->empty())
            continue;
        auto outcome = decodeLine(*line, state);
        if (!outcome.event) {
            if (!outcome.problem.empty())
                state.logger->warning(state.path.string() + ": event file: skipping line " +
                                          std::to_string(state.lineNumber) + ": " + outcome.problem,
                                      {{"path", state.path.string()}, {"line", state.lineNumber}});
            continue;
        }
        if (state.id && outcome.event->entityId() != *state.id)
            continue;
        return outcome.event;
    }
    if (const auto& error = state.reader->readError())
        state.logger->error(state.path.string() + ": event file: reading stopped: " + errorMessage(*error),
                            asLoggingParams(*error));
    return std::nullopt;
}

}  // namespace

Error FileEventStorageError::makeUnregisteredEncoder(std::string kind)
{
    return Error::make(kDomain, unregisteredEncoder, "no encoder registered for event kind " + kind,
                       {{kKindKey, kind}});
}

FileEventStorage::FileEventStorage(std::filesystem::path fileURL, std::shared_ptr<Logger> logger)
    : m_fileURL(std::move(fileURL)),
      m_logger(logger ? std::move(logger) : Logger::sharedLogger()),
      m_coders(std::make_shared<const CoderMap>())
{
}

std::shared_ptr<const FileEventStorage::CoderMap> FileEventStorage::coders() const
{
    MutexLock lock(m_mutex);
    return m_coders;
}

bool FileEventStorage::isRegistered(const EventType& type) const { return coders()->contains(type.kind); }

void FileEventStorage::registerEvent(const EventType& type)
{
    MutexLock lock(m_mutex);
    auto updated = std::make_shared<CoderMap>(*m_coders);
    updated->insert_or_assign(type.kind, type);
    m_coders = std::move(updated);
}

Status FileEventStorage::store(const EventPtr& event)
{
    auto table = coders();
    auto kind = event->kindName();
    auto coder = table->find(kind);
    if (coder == table->end())
        return makeUnexpected(FileEventStorageError::makeUnregisteredEncoder(std::string(kind)));

    auto eventJson = TRY(coder->second.encode(*event));
    std::string record;
    try {
        nlohmann::ordered_json entry;
        entry[kEntryKindKey] = std::string(kind);
        entry[kEntryEventKey] = Base64::encode(eventJson.dump());
        record = entry.dump();
    } catch (const nlohmann::json::exception& exception) {
        return makeUnexpected(Error::make(EventCodingError::kDomain, EventCodingError::encodingFailed,
                                          std::string(kind) + ": " + exception.what()));
    }
    record.push_back('\n');

    int fileDescriptor = ::open(m_fileURL.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fileDescriptor < 0)
        return makeUnexpected(posixError(errno, m_fileURL.string() + ": open for writing"));
    auto torn = endsInsideALine(fileDescriptor, m_fileURL);
    Status written = torn ? Status{} : Status{makeUnexpected(torn.error())};
    if (written) {
        // One write per record keeps records whole as far as the system allows; a torn last record
        // is ended first so that it cannot swallow this one.
        if (*torn) {
            m_logger->warning(m_fileURL.string() + ": event file: last record was torn; starting a new line",
                              {{"path", m_fileURL.string()}});
            std::string ended;
            ended.reserve(record.size() + 1);
            ended.push_back('\n');
            ended.append(record);
            record.swap(ended);
        }
        written = writeAll(fileDescriptor, record, m_fileURL);
    }
    if (::close(fileDescriptor) != 0 && written)
        written = makeUnexpected(posixError(errno, m_fileURL.string() + ": close"));
    return written;
}

Expected<EventSequence> FileEventStorage::load() { return eventsSequence(std::nullopt); }

Expected<EventSequence> FileEventStorage::load(const std::string& id) { return eventsSequence(id); }

Expected<EventSequence> FileEventStorage::eventsSequence(std::optional<std::string> id) const
{
    std::error_code error;
    if (!std::filesystem::exists(m_fileURL, error))
        return EventSequence::of({});
    auto reader = TRY(StreamReader::create(m_fileURL, "\n", kReadChunkSize));
    auto state = std::make_shared<FileReadState>();
    state->reader = std::move(reader);
    state->coders = coders();
    state->id = std::move(id);
    state->path = m_fileURL;
    state->logger = m_logger;
    return EventSequence([state] { return nextEvent(*state); });
}

}  // namespace cqrs
