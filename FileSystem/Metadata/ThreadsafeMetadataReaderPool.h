// The pool of reader connections for ordinary reads: ten kept for reuse, extra ones opened for one loan
// under heavier parallel use and closed when they come back.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "FileSystem/Metadata/MetadataReaderPool.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (the mutex covers the bookkeeping only, never a query).
class ThreadsafeMetadataReaderPool final : public MetadataReaderPool {
public:
    static constexpr std::int64_t kMaxSustainedConnections = 10;
    using ReaderFactory = std::function<Expected<std::unique_ptr<MetadataReader>>()>;

    ThreadsafeMetadataReaderPool(ReaderFactory factory, std::vector<std::unique_ptr<MetadataReader>> freeReaders);

    Expected<MetadataReader*> lend() override;
    void takeBack(MetadataReader* reader) override;

    std::int64_t usedConnections() const;

private:
    // Set once in the constructor.
    const ReaderFactory m_readerFactory;
    mutable Mutex m_mutex;
    // Guarded by m_mutex. The free readers; extra readers on loan (beyond the sustained ones).
    std::vector<std::unique_ptr<MetadataReader>> m_freePool GUARDED_BY(m_mutex);
    std::vector<std::unique_ptr<MetadataReader>> m_lent GUARDED_BY(m_mutex);
};
