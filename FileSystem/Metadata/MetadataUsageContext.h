// Why a caller uses the metadata storage; it travels with each call into the reported actions only.
#pragma once

enum class MetadataUsageContext {
    listing,
    renaming,
    deleting,
    attributes,
    reading,
    offline,
    other,
};

inline const char* toString(MetadataUsageContext context)
{
    switch (context) {
    case MetadataUsageContext::listing: return "listing";
    case MetadataUsageContext::renaming: return "renaming";
    case MetadataUsageContext::deleting: return "deleting";
    case MetadataUsageContext::attributes: return "attributes";
    case MetadataUsageContext::reading: return "reading";
    case MetadataUsageContext::offline: return "offline";
    case MetadataUsageContext::other: return "other";
    }
    return "other";
}
