/*
 * Turns fatal signals into a text report using only buffers and globals that ordinary code filled
 * in earlier. Installing stores the folder, the executable path and the breadcrumb limit, and
 * registers the signal action last. Scope texts and breadcrumbs are then published through
 * atomics, with writers ordered by a mutex the handler never takes. The handler builds its file
 * names on the stack, writes the report line by line with plain write calls, renames the finished
 * file and hands the signal back to its default action.
 */
#include "Common/Logger/CrashReport/CrashSignalHandler.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include "Platform/Dispatch/Mutex.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr size_t kPathCapacity = 4096;
constexpr size_t kBreadcrumbSlots = 100;
constexpr size_t kBreadcrumbLength = 256;
constexpr size_t kAlternateStackSize = 256 * 1024;  // room for backtrace under the sanitizers
constexpr int kMaximumFrames = 128;

// Prepared before any crash; read by the handler only.
char gPendingFolder[kPathCapacity];
char gExecutable[kPathCapacity];
std::atomic<bool> gInstalled{false};
std::atomic<bool> gHandling{false};
// Null until the first scope text is published; the handler writes "{}" in that case.
std::atomic<const std::string*> gScopeText{nullptr};
unsigned gMaxBreadcrumbs = 0;
char* gAlternateStack = nullptr;  // lives as long as the process

// A slot whose flag is false is either untouched or being rewritten, and the handler skips it.
struct BreadcrumbSlot {
    std::atomic<bool> used{false};
    char text[kBreadcrumbLength];
};
BreadcrumbSlot gBreadcrumbs[kBreadcrumbSlots];
// Counts every breadcrumb ever added, not those still held; the slot is this number modulo
// kBreadcrumbSlots.
std::atomic<unsigned> gBreadcrumbCount{0};

// Every scope text ever published stays alive: the handler may be reading an older one.
// The lock also orders the writers of the breadcrumb slots, which the handler reads without it.
Mutex gPublishMutex;
std::vector<std::unique_ptr<std::string>>* gScopeTexts PT_GUARDED_BY(gPublishMutex) =
    new std::vector<std::unique_ptr<std::string>>();

// Async-signal-safe writers.
void writeAll(int fd, const char* data, size_t length)
{
    // A write may take only part of the data, so the loop goes on from where it stopped. An
    // interrupted call is retried; any other error drops the rest silently, as a crashing process
    // has nobody to report it to.
    while (length > 0) {
        ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// Digits come out lowest first and are reversed into the buffer: 26 in base 16 gives 'a', then
// '1', and ends as "1a". The do loop makes zero print as "0". The caller's buffer must hold the
// digits and the terminator.
size_t formatUnsigned(char* buffer, unsigned long long value, unsigned base)
{
    char digits[32];
    size_t count = 0;
    do {
        unsigned digit = static_cast<unsigned>(value % base);
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value > 0 && count < sizeof digits);
    for (size_t i = 0; i < count; ++i)
        buffer[i] = digits[count - 1 - i];
    buffer[count] = '\0';
    return count;
}

void writeNumber(int fd, unsigned long long value, unsigned base = 10)
{
    char buffer[40];
    writeAll(fd, buffer, formatUnsigned(buffer, value, base));
}

// Cuts off text that does not fit and keeps the buffer terminated; length is advanced so that
// calls can be chained.
void appendText(char* buffer, size_t& length, const char* text)
{
    while (*text && length + 1 < kPathCapacity)
        buffer[length++] = *text++;
    buffer[length] = '\0';
}

void appendNumber(char* buffer, size_t& length, unsigned long long value)
{
    char digits[40];
    formatUnsigned(digits, value, 10);
    appendText(buffer, length, digits);
}

void crashSignalHandler(int signalNumber, siginfo_t* info, void*)
{
    // Only the first entry writes a report. A later fatal signal, such as one raised by the report
    // code itself, goes straight to the default action instead of starting over.
    if (!gHandling.exchange(true)) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        char temporaryPath[kPathCapacity];
        size_t length = 0;
        temporaryPath[0] = '\0';
        appendText(temporaryPath, length, gPendingFolder);
        appendText(temporaryPath, length, "/crash-");
        appendNumber(temporaryPath, length, static_cast<unsigned long long>(now.tv_sec));
        appendText(temporaryPath, length, "-");
        appendNumber(temporaryPath, length, static_cast<unsigned long long>(now.tv_nsec));
        appendText(temporaryPath, length, "-");
        appendNumber(temporaryPath, length, static_cast<unsigned long long>(getpid()));
        // Both names share one stem, for example crash-1700000000-42-1234 with ".tmp" and
        // ".crash". The report gets its final name only after the last write and the close, so a
        // half-written one is not found under ".crash".
        char finalPath[kPathCapacity];
        std::memcpy(finalPath, temporaryPath, length + 1);
        size_t finalLength = length;
        appendText(temporaryPath, length, ".tmp");
        appendText(finalPath, finalLength, ".crash");

        // O_EXCL refuses a file that already exists; no report is written then, but the signal
        // still ends the process.
        int fd = ::open(temporaryPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeText(fd, "OrvaneCrashReport 1\nsignal ");
            writeNumber(fd, static_cast<unsigned>(signalNumber));
            writeText(fd, "\ncode ");
            // A negative code is printed as its unsigned 32-bit value: -6 becomes 4294967290.
            writeNumber(fd, static_cast<unsigned>(info ? info->si_code : 0) & 0xFFFFFFFFu);
            writeText(fd, "\naddress 0x");
            writeNumber(fd, reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr), 16);
            writeText(fd, "\npid ");
            writeNumber(fd, static_cast<unsigned long long>(getpid()));
            writeText(fd, "\ntime ");
            writeNumber(fd, static_cast<unsigned long long>(now.tv_sec));
            writeText(fd, "\nexecutable ");
            writeText(fd, gExecutable);
            writeText(fd, "\nscope ");
            const std::string* scope = gScopeText.load();
            writeText(fd, scope ? scope->c_str() : "{}");
            writeText(fd, "\n");
            unsigned count = gBreadcrumbCount.load();
            // Walks the newest breadcrumbs, oldest first. With 250 added and a limit of 100, i
            // runs from 150 to 249, which visits slots 50 to 99 and then 0 to 49.
            unsigned kept = count < gMaxBreadcrumbs ? count : gMaxBreadcrumbs;
            for (unsigned i = count - kept; i < count; ++i) {
                BreadcrumbSlot& slot = gBreadcrumbs[i % kBreadcrumbSlots];
                if (!slot.used.load())
                    continue;
                writeText(fd, "breadcrumb ");
                writeAll(fd, slot.text, strnlen(slot.text, kBreadcrumbLength - 1));
                writeText(fd, "\n");
            }
            writeText(fd, "backtrace\n");
            void* frames[kMaximumFrames];
            int frameCount = backtrace(frames, kMaximumFrames);
            backtrace_symbols_fd(frames, frameCount, fd);
            writeText(fd, "end\n");
            ::close(fd);
            ::rename(temporaryPath, finalPath);
        }
    }
    // Let the signal end the process as it would have without us.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    // The signal is blocked while its own handler runs, so the raised one stays pending and takes
    // its default action when the handler returns.
    raise(signalNumber);
}
}

void CrashSignalHandler::install(const std::filesystem::path& pendingFolder, unsigned maxBreadcrumbs)
{
    static std::once_flag once;
    // Later calls do nothing, even with another folder or limit.
    std::call_once(once, [&] {
        (void)ApplicationSupportPaths::createDirectories(pendingFolder);
        // Copying one byte less than the capacity leaves the last zero of the static buffer in
        // place as the terminator.
        std::strncpy(gPendingFolder, pendingFolder.c_str(), kPathCapacity - 1);
        // readlink adds no terminator and returns -1 on failure, which leaves an empty executable
        // path.
        ssize_t length = ::readlink("/proc/self/exe", gExecutable, kPathCapacity - 1);
        gExecutable[length > 0 ? length : 0] = '\0';
        // The limit must not exceed the number of slots, or the handler's walk would visit a slot
        // twice.
        gMaxBreadcrumbs = maxBreadcrumbs < kBreadcrumbSlots ? maxBreadcrumbs : kBreadcrumbSlots;

        // backtrace() loads its unwinder on first use, which is not safe inside a handler: do it now.
        void* warmUp[4];
        backtrace(warmUp, 4);

        // A stack overflow leaves no stack to run the handler on. A thread that has an alternate stack
        // already keeps it: its owner (the address sanitizer gives every thread one) frees it when the
        // thread ends and would fail on ours.
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE)) {
            stack_t alternate{};
            gAlternateStack = new char[kAlternateStackSize];
            alternate.ss_sp = gAlternateStack;
            alternate.ss_size = kAlternateStackSize;
            sigaltstack(&alternate, nullptr);
        }

        // Registered only now, because the handler may run as soon as sigaction returns and relies
        // on everything set above.
        struct sigaction action {};
        action.sa_sigaction = crashSignalHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int signalNumber : kFatalSignals)
            sigaction(signalNumber, &action, nullptr);
        gInstalled.store(true);
    });
}

bool CrashSignalHandler::isInstalled() { return gInstalled.load(); }

void CrashSignalHandler::setScopeText(const std::string& text)
{
    // The report is line based, so a line break inside the scope would start a bogus line.
    std::string oneLine = text;
    for (char& c : oneLine)
        if (c == '\n' || c == '\r')
            c = ' ';
    MutexLock lock(gPublishMutex);
    // Growing the vector moves the owning pointers, not the strings, so addresses published
    // earlier stay valid. Each call adds a string that is kept until the process ends.
    gScopeTexts->push_back(std::make_unique<std::string>(std::move(oneLine)));
    gScopeText.store(gScopeTexts->back().get());
}

void CrashSignalHandler::addBreadcrumb(const std::string& message)
{
    MutexLock lock(gPublishMutex);
    unsigned index = gBreadcrumbCount.load();
    BreadcrumbSlot& slot = gBreadcrumbs[index % kBreadcrumbSlots];
    // The flag is down while the text changes, so a crash in the middle of this finds the slot
    // unused. The 101st breadcrumb reuses slot 0.
    slot.used.store(false);
    // Messages are cut to 255 bytes to leave room for the terminator.
    size_t length = std::min(message.size(), kBreadcrumbLength - 1);
    for (size_t i = 0; i < length; ++i)
        slot.text[i] = (message[i] == '\n' || message[i] == '\r') ? ' ' : message[i];
    slot.text[length] = '\0';
    slot.used.store(true);
    // Raised last, so the handler's walk reaches a new breadcrumb only after its text is complete.
    gBreadcrumbCount.store(index + 1);
}
