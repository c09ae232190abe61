// Opens a local folder in the desktop's file manager.
#pragma once

#include "Components/Authentication/LoginScreens/LoginFileSystemInteractor.h"

// Thread-safe: all methods (the opening runs on the main queue).
class DesktopFileSystemInteractor final : public LoginFileSystemInteractor {
public:
    void openFile(const std::string& path, std::function<void(bool opened)> completion) override;
};
