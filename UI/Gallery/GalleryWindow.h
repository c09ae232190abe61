// The test harness's gallery: one window "Gallery-Window" showing every widget of the toolkit in its
// states, and the tray icon's images on a light and on a dark panel, for the screenshot walk.
#pragma once

#include <memory>
#include <string>

#include <QWidget>

template <typename Entry>
class GenericDataSource;

class GalleryWindow : public QWidget {
public:
    static constexpr const char* kAccessibilityIdentifier = "Gallery-Window";
    explicit GalleryWindow(QWidget* parent = nullptr);
    ~GalleryWindow() override;

private:
    // The list's entries; its table model is a child of the window.
    std::shared_ptr<GenericDataSource<std::string>> m_listSource;
};
