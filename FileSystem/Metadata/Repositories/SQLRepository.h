// A repository whose entities live in an SQLite table and are held in memory after one full read; later
// reads never touch the table, which nothing else writes. With a write batch, a save or removal changes
// the memory at once and its statement goes to the batch, which commits it together with the writes
// queued beside it. findAll() answers the entities in the order the table's read gave them, then those
// saved first since, in the order of their first save: a later save of an entity keeps its place.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "CQRS/Repository.h"
#include "FileSystem/Metadata/Repositories/SQLiteDriver.h"
#include "FileSystem/Metadata/Repositories/SQLiteWriteBatch.h"

// Thread-safe: no (callers serialize, or wrap it in ThreadSafeRepository).
template <SQLiteObject R>
class SQLRepository : public cqrs::Repository<typename R::Model> {
public:
    using Model = typename R::Model;

    // batch: null, each write commits before it returns; else the batch over the driver's connection.
    explicit SQLRepository(std::shared_ptr<SQLiteDriver<R>> driver, std::shared_ptr<SQLiteWriteBatch> batch = nullptr)
        : m_driver(std::move(driver)), m_batch(std::move(batch))
    {
    }

    Expected<std::optional<Model>> find(const std::string& id) override
    {
        if (auto loaded = load(); !loaded)
            return std::unexpected(loaded.error());
        auto found = m_storage->places.find(id);
        if (found == m_storage->places.end())
            return std::optional<Model>();
        return std::optional<Model>(m_storage->entities.at(found->second));
    }
    Expected<std::vector<Model>> findAll() override
    {
        if (auto loaded = load(); !loaded)
            return std::unexpected(loaded.error());
        std::vector<Model> result;
        result.reserve(m_storage->entities.size());
        for (const auto& [place, entity] : m_storage->entities)
            result.push_back(entity);
        return result;
    }
    Status save(const Model& entity) override
    {
        if (auto loaded = load(); !loaded)
            return loaded;
        if (m_batch) {
            m_batch->add([driver = m_driver, row = R(entity)] { return driver->update(row); });
        } else if (auto updated = m_driver->update(R(entity)); !updated) {
            return std::unexpected(updated.error().toError());
        }
        m_storage->put(entity);
        return {};
    }
    Status remove(const Model& entity) override
    {
        if (auto loaded = load(); !loaded)
            return loaded;
        if (m_batch) {
            m_batch->add([driver = m_driver, row = R(entity)] { return driver->remove(row); });
        } else if (auto removed = m_driver->remove(R(entity)); !removed) {
            return std::unexpected(removed.error().toError());
        }
        m_storage->erase(cqrs::entityIdOf(entity));
        return {};
    }

private:
    // A failed read leaves nothing loaded, so the next call reads the table again (never an empty table
    // for the rest of the process).
    Status load()
    {
        if (m_storage)
            return {};
        auto rows = m_driver->findAll();
        if (!rows)
            return std::unexpected(rows.error().toError());
        Storage storage;
        for (const auto& row : *rows)
            storage.put(row.toEntity());
        m_storage = std::move(storage);
        return {};
    }

    // The entities by id, kept in their order.
    struct Storage {
        std::map<std::string, std::uint64_t> places;  // id -> its place in `entities`
        std::map<std::uint64_t, Model> entities;
        std::uint64_t nextPlace = 0;

        void put(Model entity)
        {
            auto [found, added] = places.try_emplace(cqrs::entityIdOf(entity), nextPlace);
            if (added)
                ++nextPlace;
            entities.insert_or_assign(found->second, std::move(entity));
        }
        void erase(const std::string& id)
        {
            if (auto found = places.find(id); found != places.end()) {
                entities.erase(found->second);
                places.erase(found);
            }
        }
    };

    // Set once in the constructor.
    const std::shared_ptr<SQLiteDriver<R>> m_driver;
    const std::shared_ptr<SQLiteWriteBatch> m_batch;
    // None until the first successful read.
    std::optional<Storage> m_storage;
};
