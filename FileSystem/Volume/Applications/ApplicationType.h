// The well-known applications whose own temporary, backup and save files the file systems recognise.
// Callers see them by their raw values.
#pragma once

enum class ApplicationType : int {
    photoshop = 0,
    premierePro = 1,
    inDesign = 2,
    autoCAD = 3,
    finder = 4,
    excel = 5,
    powerPoint = 6,
    word = 7,
    temporary = 8,
};
