// The title of every settings page (drives, offline folders, preferences, help) in one look: the theme's
// header title style, whose font shrinks from its size towards its minimum until the text fits. The fit
// is made again each time the title's width changes, since a page builds its title before the window
// gives it a width.
#pragma once

class QLabel;

class SettingsPageTitle {
public:
    SettingsPageTitle() = delete;
    // Styles the title now and again whenever its width changes, for the title's lifetime.
    static void apply(QLabel& title);
};
