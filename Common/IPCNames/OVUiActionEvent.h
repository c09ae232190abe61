// Calls from the file-manager extension to the UI-action service.
#pragma once

#include <string_view>

// Stateless name table.
struct OVUiActionEvent {
    // A call under the "uiaction" prefix, by which the extension asks for the level;
    // "loglevel_changed" is the separate notification published to clients.
    static constexpr std::string_view loadLoglevel = "uiaction_load_loglevel";
    static constexpr std::string_view loadIntegrationActions = "uiaction_load_integration_actions";
    // Neither this name nor "uiaction_load_integration_actions" begins the other, so even a prefix
    // comparison keeps them apart; the same holds for the two copy-link names.
    static constexpr std::string_view integrationAction = "uiaction_integration_action";
    static constexpr std::string_view viewInCloudAction = "uiaction_view_in_cloud_action";
    static constexpr std::string_view shareAction = "uiaction_share_action";
    static constexpr std::string_view copyLinkAction = "uiaction_copy_link_action";
    static constexpr std::string_view copyDirectLinkAction = "uiaction_copy_direct_link_action";
    static constexpr std::string_view loadLanguagePack = "uiaction_load_language_pack";
    static constexpr std::string_view searchInFolderAction = "uiaction_search_in_folder_action";
    static constexpr std::string_view collaborationAction = "uiaction_collaboration_action";
};
