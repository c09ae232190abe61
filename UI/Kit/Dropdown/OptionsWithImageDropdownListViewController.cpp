/*
 * Supplies the image lookup and the sizing that turn the plain options list into one with icons.
 * The cell hands its image function to the base list, whose model calls it for each decoration
 * request. The base constructor has already built the table when the settings here are applied to
 * it.
 */
#include "UI/Kit/Dropdown/OptionsWithImageDropdownListViewController.h"

#include <QEvent>
#include <QIcon>
#include <QTableView>

#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/NamedImage.h"

DropdownOptionsWithImageProvider::DropdownOptionsWithImageProvider(std::vector<DropdownOptionItem> options)
    : FixedProvider<DropdownOptionItem>(Sections{options}), m_options(std::move(options))
{
}

OptionsDropdownCell OptionsDropdownCellWithImage::cell() { return {kIdentifier, &OptionsDropdownCellWithImage::image}; }

QIcon OptionsDropdownCellWithImage::image(const DropdownOption& option)
{
    // A plain option fails the cast and gets a null icon, which the model reports as no
    // decoration.
    const auto* withImage = dynamic_cast<const DropdownOptionWithImage*>(&option);
    if (!withImage || withImage->imageName().empty())
        return {};
    return NamedImage::icon(withImage->imageName());
}

OptionsWithImageDropdownListViewController::OptionsWithImageDropdownListViewController(std::vector<DropdownOptionItem> options,
                                                                                       QWidget* parent)
    : OptionsWithImageDropdownListViewController(std::make_shared<DropdownOptionsWithImageProvider>(std::move(options)), parent)
{
}

OptionsWithImageDropdownListViewController::OptionsWithImageDropdownListViewController(
    std::shared_ptr<DropdownOptionsWithImageProvider> provider, QWidget* parent)
    : OptionsDropdownListViewController(std::move(provider), OptionsDropdownCellWithImage::cell(), parent)
{
    setObjectName("OptionsWithImageDropdownList");
    tableView().setFont(ThemeStyles::font(FontSpec{OpenSansWeight::regular, 13}));
    tableView().setIconSize(QSize(kImageSize, kImageSize));
    // The pointer's Leave event is delivered to the viewport covering the rows, so the filter is
    // installed there.
    tableView().viewport()->installEventFilter(this);
}

void OptionsWithImageDropdownListViewController::setListWidth(std::optional<int> width)
{
    m_width = width;
    // Makes a surrounding layout ask for sizeHint again.
    updateGeometry();
}

QSize OptionsWithImageDropdownListViewController::sizeHint() const
{
    auto natural = OptionsDropdownListViewController::sizeHint();
    // A set width replaces the measured one entirely, while the height still follows the rows.
    // Without it, a natural width of 150 becomes 150 + 16 + 6 = 172.
    return m_width ? QSize(*m_width, natural.height()) : natural + QSize(kImageSize + 6, 0);
}

bool OptionsWithImageDropdownListViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tableView().viewport() && event->type() == QEvent::Leave)
        closePopover();
    return OptionsDropdownListViewController::eventFilter(watched, event);
}
