#include "Locking/FileLockTask.h"

#include <cstdio>
#include <random>

namespace locking {

const char* FileLockTaskKind::name() const
{
    switch (kindCase) {
    case Case::renew:
        return "renew";
    case Case::lock:
        return "lock";
    case Case::unlock:
        return "unlock";
    }
    return "unknown";
}

std::string makeUppercaseUUID()
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::uint64_t> distribution;
    std::uint64_t high = distribution(generator);
    std::uint64_t low = distribution(generator);
    high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;    // variant 1
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

FileLockTask FileLockTask::make(std::string path, FileLockTaskKind kind, FileLockTaskCompletion completion)
{
    return FileLockTask{makeUppercaseUUID(), std::move(path), std::move(kind), std::move(completion)};
}

}  // namespace locking
