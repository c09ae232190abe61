// A repository whose entities live in an SQLite table and are held in memory after one full read; later
// reads never touch the table, which nothing else writes. With a write batch, a save or removal changes
// the memory at once and its statement goes to the batch, which commits it together with the writes
// queued beside it.
#pragma once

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
        auto found = m_storage->find(id);
        return found == m_storage->end() ? std::optional<Model>() : std::optional<Model>(found->second);
    }
    Expected<std::vector<Model>> findAll() override
    {
        if (auto loaded = load(); !loaded)
            return std::unexpected(loaded.error());
        std::vector<Model> result;
        result.reserve(m_storage->size());
        for (const auto& [id, entity] : *m_storage)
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
        (*m_storage)[cqrs::entityIdOf(entity)] = entity;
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
        std::map<std::string, Model> storage;
        for (const auto& row : *rows) {
            auto entity = row.toEntity();
            storage[cqrs::entityIdOf(entity)] = std::move(entity);
        }
        m_storage = std::move(storage);
        return {};
    }

    // Set once in the constructor.
    const std::shared_ptr<SQLiteDriver<R>> m_driver;
    const std::shared_ptr<SQLiteWriteBatch> m_batch;
    // None until the first successful read.
    std::optional<std::map<std::string, Model>> m_storage;
};
