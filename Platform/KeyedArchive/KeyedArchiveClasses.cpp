#include "Platform/KeyedArchive/KeyedArchiveClasses.h"

KeyedArchiveClasses& KeyedArchiveClasses::allow(std::string className, Decode decode)
{
    m_decoders.insert_or_assign(std::move(className), std::move(decode));
    return *this;
}

const KeyedArchiveClasses::Decode* KeyedArchiveClasses::find(std::string_view className) const
{
    auto it = m_decoders.find(className);
    return it == m_decoders.end() ? nullptr : &it->second;
}
