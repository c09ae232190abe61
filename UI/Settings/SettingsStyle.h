// The settings window's look in one place: colours and style sheets of its titles, subtitles, labels,
// fields and links, kept light in every desktop appearance like the rest of the windows.
#pragma once

// Holds the style sheets as compile-time strings, so there is nothing to create or free. Those
// without a selector apply to the widget they are set on and its children, so they belong on the
// single label; those with a selector reach only widgets of that type.
class SettingsStyle {
public:
    SettingsStyle() = delete;
    static constexpr const char* kHeaderTitle = "font-size: 16px; font-weight: 700; color: #1f1f1f;";
    static constexpr const char* kSubtitle = "font-size: 13px; font-weight: 600; color: #1f1f1f;";
    static constexpr const char* kLabel = "color: #3c3c3c;";
    static constexpr const char* kSecondary = "color: #6f6f6f;";
    static constexpr const char* kNote = "color: #6f6f6f; font-size: 11px;";
    static constexpr const char* kLink = "color: #0a6ed1;";
    // The disabled rule greys a field without further code: setEnabled(false) on the proxy
    // credentials is enough.
    static constexpr const char* kField =
        "QLineEdit { border: 1px solid #c8c8c8; border-radius: 3px; padding: 3px 5px; background: #ffffff; color: #1f1f1f; }"
        "QLineEdit:disabled { background: #f2f2f2; color: #9a9a9a; }";
    // The unselected tab has a transparent line of the same 2px, so its title does not shift when
    // the blue line appears.
    static constexpr const char* kTabButton =
        "QToolButton { border: none; border-bottom: 2px solid transparent; padding: 4px 8px; color: #5f5f5f; }"
        "QToolButton:checked { border-bottom: 2px solid #0a6ed1; color: #1f1f1f; font-weight: 600; }";
    static constexpr const char* kLinkButton =
        "QPushButton { border: none; color: #0a6ed1; font-weight: 600; text-align: left; padding: 0; }"
        "QPushButton:hover { text-decoration: underline; } QPushButton:disabled { color: #9a9a9a; }";
    // The disabled look changes only the background; a page with nothing to save shows its button
    // this way.
    static constexpr const char* kPrimaryButton =
        "QPushButton { background: #0a6ed1; color: #ffffff; border: none; border-radius: 4px; padding: 6px 16px; font-weight: 600; }"
        "QPushButton:disabled { background: #c9dcef; color: #ffffff; }";
    static constexpr const char* kSecondaryButton =
        "QPushButton { background: #ffffff; color: #1f1f1f; border: 1px solid #c8c8c8; border-radius: 4px; padding: 6px 16px; }"
        "QPushButton:disabled { color: #9a9a9a; }";
};
