// The options dropdowns whose options show an image before their title (the co-editing dialog's
// integrations): the provider of their options, their cell, and their list, which is the options list
// with that cell at a fixed width.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/UIKit/DataSource/Provider.h"
#include "UI/Kit/Dropdown/DropdownOption.h"
#include "UI/Kit/Dropdown/OptionsDropdownListViewController.h"

class QIcon;

// The options of a list with images, all in one section whatever page is asked for, answered at once on
// the caller's thread. An option that is no DropdownOptionWithImage shows no image.
class DropdownOptionsWithImageProvider final : public FixedProvider<DropdownOptionItem> {
public:
    explicit DropdownOptionsWithImageProvider(std::vector<DropdownOptionItem> options);
    const std::vector<DropdownOptionItem>& options() const { return m_options; }

private:
    // Set once in the constructor.
    const std::vector<DropdownOptionItem> m_options;
};

// The cell of the lists with images: the option's image, when it names one, before its title.
class OptionsDropdownCellWithImage {
public:
    static constexpr const char* kIdentifier = "OptionsDropdownCellWithImage";
    static constexpr int kImageSize = 16;

    static OptionsDropdownCell cell();
    // The option's image of the application's resources; a null icon for an option without one.
    static QIcon image(const DropdownOption& option);
};

// Main queue only. The list of options with an image: a fixed width (none: as wide as the plain list
// would be, and the image more), titles in regular 13 (screen points), and the explanation's popover
// closes as soon as the pointer leaves the list.
class OptionsWithImageDropdownListViewController final : public OptionsDropdownListViewController {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "OptionsWithImageDropdownListViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::vector<DropdownOptionItem> options)>;
    static constexpr int kImageSize = OptionsDropdownCellWithImage::kImageSize;

    explicit OptionsWithImageDropdownListViewController(std::vector<DropdownOptionItem> options, QWidget* parent = nullptr);
    explicit OptionsWithImageDropdownListViewController(std::shared_ptr<DropdownOptionsWithImageProvider> provider,
                                                        QWidget* parent = nullptr);

    void setListWidth(std::optional<int> width);
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Main queue only.
    std::optional<int> m_width;
};
