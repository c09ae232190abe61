// How a list makes the cell of a row: a descriptor ties one cell class to one cell-model type. It knows
// the class's reuse identifier (the class name) and its factory, builds a cell for a row (takes a cell
// from the table view by the identifier, checks its class, lets the cell fill itself from the model,
// runs an optional per-screen set-up) and restyles a cell already on screen (checks its class, runs an
// optional per-screen styler). AnyCellDescriptor is the same with the model passed untyped, so one
// registry holds the columns of any model type.
//
// A cell class adopts the three contracts below: it is a QWidget with
//   static std::string reuseIdentifier();   its class name ("FileCell")
//   static Cell* make();                    a new cell (what an interface file would load)
//   using Object = <the model>;  void configure(const Object&);
#pragma once

#include <any>
#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "Components/UIKit/DataSource/IndexPath.h"
#include "UI/Kit/Tables/GenericTableView.h"

template <typename Cell>
concept Reusable = requires {
    { Cell::reuseIdentifier() } -> std::convertible_to<std::string>;
};

template <typename Cell>
concept NibLoadable = requires {
    { Cell::make() } -> std::convertible_to<QWidget*>;
};

template <typename Cell>
concept GenericCell = Reusable<Cell> && std::derived_from<Cell, QWidget> && requires(Cell& cell, const typename Cell::Object& model) {
    cell.configure(model);
};

[[noreturn]] inline void cellDescriptorFatal(const char* message)
{
    std::fprintf(stderr, "Fatal error: %s\n", message);
    std::abort();
}

// Immutable after creation; main queue only.
template <typename CellModel>
class CellDescriptor {
public:
    using CellBuilder = std::function<QWidget*(GenericTableView&, const CellModel&, const IndexPath&)>;
    using CellStyler = std::function<void(QWidget*, const CellModel&, const IndexPath&)>;

    // The styler restyles a cell with its model (whenever the row shows); the configurator runs once
    // per build, after configure(). Both are held strongly: screens capture themselves weakly in them.
    template <typename Cell>
        requires GenericCell<Cell> && NibLoadable<Cell> && std::same_as<typename Cell::Object, CellModel>
    static std::shared_ptr<CellDescriptor> make(std::function<void(Cell&, const CellModel&, const IndexPath&)> styler = nullptr,
                                                std::function<void(Cell&, const IndexPath&)> configurator = nullptr)
    {
        auto identifier = std::string(Cell::reuseIdentifier());
        CellBuilder builder = [identifier, configurator = std::move(configurator)](
                                  GenericTableView& tableView, const CellModel& model, const IndexPath& indexPath) -> QWidget* {
            auto* cell = dynamic_cast<Cell*>(tableView.makeView(identifier));
            if (!cell)
                cellDescriptorFatal("Cell could not be initialized. Check if the expected cell type is correct and if it's nib is registered");
            cell->configure(model);
            if (configurator)
                configurator(*cell, indexPath);
            return cell;
        };
        CellStyler cellStyler = [styler = std::move(styler)](QWidget* view, const CellModel& model, const IndexPath& indexPath) {
            auto* cell = dynamic_cast<Cell*>(view);
            if (!cell)
                cellDescriptorFatal("Could not style cell. Check if the expected cell type is correct");
            if (styler)
                styler(*cell, model, indexPath);
        };
        GenericTableView::CellFactory nib = [] { return static_cast<QWidget*>(Cell::make()); };
        return std::shared_ptr<CellDescriptor>(
            new CellDescriptor(std::move(identifier), std::move(builder), std::move(cellStyler), std::move(nib)));
    }

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    const CellBuilder& cellBuilder() const { return m_cellBuilder; }
    const CellStyler& cellStyler() const { return m_cellStyler; }
    // What the table view registers under the reuse identifier.
    const GenericTableView::CellFactory& nib() const { return m_nib; }

private:
    CellDescriptor(std::string reuseIdentifier, CellBuilder builder, CellStyler styler, GenericTableView::CellFactory nib)
        : m_reuseIdentifier(std::move(reuseIdentifier)), m_cellBuilder(std::move(builder)), m_cellStyler(std::move(styler)),
          m_nib(std::move(nib))
    {
    }

    const std::string m_reuseIdentifier;
    const CellBuilder m_cellBuilder;
    const CellStyler m_cellStyler;
    const GenericTableView::CellFactory m_nib;
};

// The type-erased descriptor: holds the typed one strongly; a model of another type than the typed
// descriptor's stops the process (a programming error).
class AnyCellDescriptor {
public:
    using CellBuilder = std::function<QWidget*(GenericTableView&, const std::any&, const IndexPath&)>;
    using CellStyler = std::function<void(QWidget*, const std::any&, const IndexPath&)>;

    template <typename CellModel>
    explicit AnyCellDescriptor(std::shared_ptr<CellDescriptor<CellModel>> descriptor)
        : m_reuseIdentifier(descriptor->reuseIdentifier()),
          m_nib(descriptor->nib()),
          m_cellBuilder([descriptor](GenericTableView& tableView, const std::any& model, const IndexPath& indexPath) {
              return descriptor->cellBuilder()(tableView, typedModel<CellModel>(model), indexPath);
          }),
          m_cellStyler([descriptor](QWidget* view, const std::any& model, const IndexPath& indexPath) {
              descriptor->cellStyler()(view, typedModel<CellModel>(model), indexPath);
          })
    {
    }

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    const GenericTableView::CellFactory& nib() const { return m_nib; }
    QWidget* cellBuilder(GenericTableView& tableView, const std::any& model, const IndexPath& indexPath) const
    {
        return m_cellBuilder(tableView, model, indexPath);
    }
    void cellStyler(QWidget* view, const std::any& model, const IndexPath& indexPath) const { m_cellStyler(view, model, indexPath); }

private:
    template <typename CellModel>
    static const CellModel& typedModel(const std::any& model)
    {
        const auto* typed = std::any_cast<CellModel>(&model);
        if (!typed)
            cellDescriptorFatal("The cell's model is not of the descriptor's model type");
        return *typed;
    }

    const std::string m_reuseIdentifier;
    const GenericTableView::CellFactory m_nib;
    const CellBuilder m_cellBuilder;
    const CellStyler m_cellStyler;
};
