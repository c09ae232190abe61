// A chain of checks over one object, with an optional per-key cache of the chain's answer. Every check
// sees the object given to the chain; the chain stops at the first result its break test accepts and
// otherwise answers the last result. An empty chain answers nothing.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileSystem/Volume/Validation/ZDValidator.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: nodes are added only while the owner builds the chain; validate() may run on many threads.
// The cache is guarded by m_mutex; two threads validating the same uncached key may both run the checks.
template <typename Result>
class ZDValidatorChain {
public:
    using Validator = std::function<Result(const std::string& object)>;
    using BreakTest = std::function<bool(const Result& result)>;

    enum class Caching { none, cached };

    explicit ZDValidatorChain(BreakTest breakValidation, Caching caching = Caching::cached)
        : m_breakValidation(std::move(breakValidation)), m_caching(caching)
    {
    }

    // The first node becomes the head; later ones follow the last node.
    void chain(std::shared_ptr<ZDValidator<Result>> node)
    {
        if (!m_head)
            m_head = std::move(node);
        else
            m_head->chain(std::move(node));
    }
    // A node with the chain's break test.
    void chain(Validator validator) { chain(std::make_shared<ZDValidator<Result>>(std::move(validator), m_breakValidation)); }

    std::optional<Result> validateObject(const std::string& object, const std::string& key) const
    {
        if (!m_head)
            return std::nullopt;
        if (m_caching == Caching::cached) {
            MutexLock lock(m_mutex);
            auto found = m_cache.find(key);
            if (found != m_cache.end())
                return found->second;
        }
        Result result = m_head->validate(object);
        if (m_caching == Caching::cached) {
            MutexLock lock(m_mutex);
            // A dropped entry only costs a re-run of the checks.
            if (m_cache.size() >= kCacheLimit)
                m_cache.clear();
            m_cache.emplace(key, result);
        }
        return result;
    }

    // How many answers are cached (tests).
    size_t cachedCount() const
    {
        MutexLock lock(m_mutex);
        return m_cache.size();
    }

private:
    static constexpr size_t kCacheLimit = 50'000;  // answers kept before the cache starts over

    // Set while the chain is built.
    BreakTest m_breakValidation;
    Caching m_caching;
    std::shared_ptr<ZDValidator<Result>> m_head;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    mutable std::unordered_map<std::string, Result> m_cache GUARDED_BY(m_mutex);
};
