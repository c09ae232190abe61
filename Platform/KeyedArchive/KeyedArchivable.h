// The base of our own model types that can be stored in a keyed archive. A type names its archive
// class, writes its fields through a KeyedArchiveEncoder and is rebuilt by a decode function that the
// caller lists in the KeyedArchiveClasses allowed for one unarchiving (see KeyedArchiveClasses::allow).
#pragma once

#include <string>
#include <vector>

class KeyedArchiveEncoder;

// A model type T that is archived derives from KeyedArchivable and provides, for KeyedArchiveClasses:
//   static constexpr const char* kArchiveClassName = "...";
//   static Expected<std::shared_ptr<T>> decodeWithCoder(KeyedArchiveDecoder& decoder);
// Thread-safety: objects are immutable once built (they are shared as std::shared_ptr<const T>).
class KeyedArchivable {
public:
    virtual ~KeyedArchivable() = default;

    // The name stored as "$classname"; decoding looks this name up in the allowed classes.
    virtual std::string archiveClassName() const = 0;
    // The names stored as "$classes", most derived first.
    virtual std::vector<std::string> archiveClassHierarchy() const { return {archiveClassName(), "NSObject"}; }
    // Writes the fields. A failure is reported with encoder.failWithError and fails the whole archive.
    virtual void encodeWithCoder(KeyedArchiveEncoder& encoder) const = 0;
    // Value equality of two model objects (the same class is not guaranteed; compare the type first).
    // The default is identity.
    virtual bool isEqual(const KeyedArchivable& other) const { return this == &other; }
};
