// What the co-editing dialog shows for its view model: the title, the message, the two answers, the
// remember-choice row and, when no integration is chosen yet, the dropdown of the offered integrations
// that takes the confirm button's place. The notification centre's message dialogs about a document use
// the same dialog with their own texts and no dropdown.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Components/OpenFileManager/CollaborationPresenting.h"

// One offered integration as the dropdown lists it.
struct CollaborationIntegrationEntry {
    std::string title;
    std::optional<std::string> tooltip;
    bool enabled = true;

    static CollaborationIntegrationEntry make(const IntegrationWrapperForCollaboration& wrapper);
    bool operator==(const CollaborationIntegrationEntry&) const = default;
};

// Value type.
struct CollaborationDialogPresentation {
    std::string path;  // the document's local path
    std::string title;
    std::string message;
    std::string confirmTitle;
    std::string cancelTitle;  // empty: the cancel button is hidden
    // The remember-choice row: none for a plain dialog; the label, whose last `checkboxEmphasisLength`
    // bytes (the application's name) are set in the semibold face.
    std::optional<std::string> checkboxLabel;
    std::size_t checkboxEmphasisLength = 0;
    // No chosen integration: the dropdown (its face reads confirmTitle) replaces the confirm button.
    bool showsDropdown = false;
    std::vector<CollaborationIntegrationEntry> entries;
    int listWidth = 285;  // points

    std::string documentCaption() const;  // "DOCUMENT"
    std::string folderCaption() const;    // "FOLDER"
    std::string fileName() const;         // the last component of the path
    std::string folderPath() const;       // the path without it

    // The co-editing dialog; with a check box when the view model names the application (checkboxPrompt).
    static CollaborationDialogPresentation forViewModel(const CollaborationDialogViewModel& viewModel);
    // A message dialog about a document (no dropdown, no check box).
    static CollaborationDialogPresentation forMessage(std::string path, std::string title, std::string body, std::string confirmTitle,
                                                      std::string cancelTitle);

    static std::string messageFor(const CollaborationDialogViewModel& viewModel);
    static std::string confirmTitleFor(const std::optional<partnerkit::Integration>& chosen);
    // The larger of 285 and 7.2 points per character of the longest entry title.
    static int listWidthFor(const std::vector<CollaborationIntegrationEntry>& entries);
};
