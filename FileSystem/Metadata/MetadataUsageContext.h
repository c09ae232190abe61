// Why a caller uses the metadata storage. A context never changes what an operation does; it only
// travels with the storage's timed actions to a metrics aggregator.
#pragma once

enum class MetadataUsageContext {
    listing,
    renaming,
    deleting,
    attributes,
    reading,
    offline,
    other,
    fetchingPosixPermissions,
    fetchingAttributes,
    fetchingAttributesAfterListingParent,
    settingAttributes,
    updatingModificationDate,
    canonicalCheckup,
    finalizingUpload,
    validatingMove,
    generatingThumbnails,
    downloading,
    opening,
    releasing,
    exchangingData,
    moving,
    creatingFile,
    creatingDirectory,
    removing,
    fetchingExtendedAttributes,
    startingUpload,
    directoryChecking,
    refreshing,
};

// The context's text as reported ("listing", "creatingFile", ...).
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
    case MetadataUsageContext::fetchingPosixPermissions: return "fetchingPosixPermissions";
    case MetadataUsageContext::fetchingAttributes: return "fetchingAttributes";
    case MetadataUsageContext::fetchingAttributesAfterListingParent: return "fetchingAttributesAfterListingParent";
    case MetadataUsageContext::settingAttributes: return "settingAttributes";
    case MetadataUsageContext::updatingModificationDate: return "updatingModificationDate";
    case MetadataUsageContext::canonicalCheckup: return "canonicalCheckup";
    case MetadataUsageContext::finalizingUpload: return "finalizingUpload";
    case MetadataUsageContext::validatingMove: return "validatingMove";
    case MetadataUsageContext::generatingThumbnails: return "generatingThumbnails";
    case MetadataUsageContext::downloading: return "downloading";
    case MetadataUsageContext::opening: return "opening";
    case MetadataUsageContext::releasing: return "releasing";
    case MetadataUsageContext::exchangingData: return "exchangingData";
    case MetadataUsageContext::moving: return "moving";
    case MetadataUsageContext::creatingFile: return "creatingFile";
    case MetadataUsageContext::creatingDirectory: return "creatingDirectory";
    case MetadataUsageContext::removing: return "removing";
    case MetadataUsageContext::fetchingExtendedAttributes: return "fetchingExtendedAttributes";
    case MetadataUsageContext::startingUpload: return "startingUpload";
    case MetadataUsageContext::directoryChecking: return "directoryChecking";
    case MetadataUsageContext::refreshing: return "refreshing";
    }
    return "other";
}
