// The allow-list of one unarchiving: the model classes the caller accepts, each with the function that
// rebuilds it. Decoding never builds a class that is not listed here, whatever the archive names. The
// platform's own value classes (dictionaries, arrays, texts, numbers, dates, data, null) need no entry.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Error.h"
#include "Platform/KeyedArchive/KeyedArchivable.h"

class KeyedArchiveDecoder;

// A value type: build it, then pass it by const reference; thread-compatible.
class KeyedArchiveClasses {
public:
    using Decode = std::function<Expected<std::shared_ptr<const KeyedArchivable>>(KeyedArchiveDecoder&)>;

    KeyedArchiveClasses() = default;

    // Allows the class stored under `className`, rebuilt by `decode`. A later entry for the same name
    // replaces the earlier one.
    KeyedArchiveClasses& allow(std::string className, Decode decode);
    // Allows model type T under T::kArchiveClassName (or under an older name it was stored as),
    // rebuilt by T::decodeWithCoder.
    template <typename T>
    KeyedArchiveClasses& allow(std::string className = T::kArchiveClassName)
    {
        return allow(std::move(className),
                     [](KeyedArchiveDecoder& decoder) -> Expected<std::shared_ptr<const KeyedArchivable>> {
                         auto object = T::decodeWithCoder(decoder);
                         if (!object)
                             return std::unexpected(std::move(object).error());
                         return std::shared_ptr<const KeyedArchivable>(std::move(*object));
                     });
    }

    // The decode function of an allowed class, or null.
    const Decode* find(std::string_view className) const;
    bool contains(std::string_view className) const { return find(className) != nullptr; }

private:
    std::map<std::string, Decode, std::less<>> m_decoders;
};
