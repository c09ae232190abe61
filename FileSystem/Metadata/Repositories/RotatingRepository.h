// A repository of bounded size: saving a new entity when it is full first removes the oldest one. The age
// order is rebuilt after a restart from a predicate over the stored entities.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "CQRS/Repository.h"

// Thread-safe: no (callers serialize, or wrap it in ThreadSafeRepository).
template <cqrs::EntityModel M>
class RotatingRepository : public cqrs::Repository<M> {
public:
    static constexpr std::int64_t kDefaultMaxSize = 20;
    // True when `a` is older than `b`.
    using Order = std::function<bool(const M& a, const M& b)>;

    RotatingRepository(std::int64_t maxSize, Order order, std::shared_ptr<cqrs::Repository<M>> repository)
        : m_maxSize(maxSize), m_order(std::move(order)), m_repository(std::move(repository))
    {
    }

    Expected<std::optional<M>> find(const std::string& id) override
    {
        // The first find, save or remove loads the id list, so a store that cannot be read in full
        // fails even a look-up of one id.
        if (auto fetched = fetchIdentifiersIfNeeded(); !fetched)
            return std::unexpected(fetched.error());
        return m_repository->find(id);
    }
    Expected<std::vector<M>> findAll() override
    {
        auto all = m_repository->findAll();
        // The entities are already at hand, so the first findAll fills the id list from them
        // instead of reading the store twice.
        if (all && !m_identifiersWereFetched)
            takeIdentifiers(*all);
        return all;
    }
    Status remove(const M& entity) override
    {
        if (auto fetched = fetchIdentifiersIfNeeded(); !fetched)
            return fetched;
        return removeKnown(entity);
    }
    Status save(const M& entity) override
    {
        if (auto fetched = fetchIdentifiersIfNeeded(); !fetched)
            return fetched;
        const auto id = cqrs::entityIdOf(entity);
        // Saving a known id is an update: nothing is evicted, and the entity keeps its place in
        // the age order.
        if (std::find(m_identifiers.begin(), m_identifiers.end(), id) != m_identifiers.end())
            return m_repository->save(entity);
        // With a maximum of 20 and 20 ids known, the front one goes and the new one makes 20
        // again. The emptiness check keeps front() valid when the maximum is 0.
        if (static_cast<std::int64_t>(m_identifiers.size()) >= m_maxSize && !m_identifiers.empty()) {
            auto oldest = m_repository->find(m_identifiers.front());
            if (!oldest)
                return std::unexpected(oldest.error());
            if (*oldest) {
                if (auto removed = removeKnown(**oldest); !removed)
                    return removed;
            }
        }
        if (auto saved = m_repository->save(entity); !saved)
            return saved;
        // Added only once the store took the entity. It counts as the youngest here without asking
        // m_order, which ranks entities only at loading.
        m_identifiers.push_back(id);
        return {};
    }

private:
    Status fetchIdentifiersIfNeeded()
    {
        if (m_identifiersWereFetched)
            return {};
        auto all = m_repository->findAll();
        // A failed read leaves the flag false, so the next call tries again.
        if (!all)
            return std::unexpected(all.error());
        takeIdentifiers(*all);
        return {};
    }
    void takeIdentifiers(std::vector<M> all)
    {
        // Puts the oldest at the front, where save looks for the one to evict; equally old
        // entities keep the store's order. The predicate must be a strict ordering: no entity is
        // older than itself.
        std::stable_sort(all.begin(), all.end(), m_order);
        m_identifiers.clear();
        for (const auto& entity : all)
            m_identifiers.push_back(cqrs::entityIdOf(entity));
        m_identifiersWereFetched = true;
    }
    Status removeKnown(const M& entity)
    {
        // The store goes first: if it refuses, the id stays listed and the removal can be
        // repeated.
        if (auto removed = m_repository->remove(entity); !removed)
            return removed;
        std::erase(m_identifiers, cqrs::entityIdOf(entity));
        return {};
    }

    // Set once in the constructor.
    const std::int64_t m_maxSize;
    const Order m_order;
    const std::shared_ptr<cqrs::Repository<M>> m_repository;
    // Oldest first.
    std::vector<std::string> m_identifiers;
    bool m_identifiersWereFetched = false;
};
