// Lends metadata readers one borrower at a time: a pool of reader connections for ordinary reads, or the
// single reader of the write connection for look-ups inside write transactions.
#pragma once

#include "FileSystem/Metadata/MetadataReader.h"

// Thread-safe: all methods. A lent reader is used by its borrower alone and must be given back.
class MetadataReaderPool {
public:
    virtual ~MetadataReaderPool() = default;
    virtual Expected<MetadataReader*> lend() = 0;
    virtual void takeBack(MetadataReader* reader) = 0;
};

// The one reader of the write connection; never fails.
class SingleReaderPool final : public MetadataReaderPool {
public:
    // `reader` must outlive the pool.
    explicit SingleReaderPool(MetadataReader& reader) : m_reader(reader) {}
    Expected<MetadataReader*> lend() override { return &m_reader; }
    void takeBack(MetadataReader*) override {}

private:
    MetadataReader& m_reader;
};
