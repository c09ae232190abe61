// A list of 10,000 rows in 100 sections (a header row each) shown in a QTableView: reload the rows and
// scroll to the end, through the generic data source and its table model, against a QStandardItemModel
// holding the same texts in the same kind of view. Offscreen; each iteration is one reload and scroll.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "bench/Common/RatioReporter.h"

namespace {

constexpr int kSections = 100;
constexpr int kRowsPerSection = 100;  // 10,000 entries, plus a header row per section
constexpr double kRowHeight = 24;

// Builds the texts shared by both benchmarks, indexed by section and then row: [3][7] is
// "/Shared/Team/Folder 3/File 7.docx".
std::vector<std::vector<std::string>> sections()
{
    std::vector<std::vector<std::string>> all(kSections);
    for (int section = 0; section < kSections; ++section)
        for (int row = 0; row < kRowsPerSection; ++row)
            all[section].push_back("/Shared/Team/Folder " + std::to_string(section) + "/File " + std::to_string(row) + ".docx");
    return all;
}

// Scrolling alone only schedules the repaint. Handling the pending events makes the view do that
// work inside the measured time.
void scrollToEnd(QTableView& view)
{
    view.scrollToBottom();
    QApplication::processEvents();
}

void dataSourceAdapter(benchmark::State& state)
{
    auto provider = std::make_shared<FixedProvider<std::string>>(sections());
    auto source = std::make_shared<GenericDataSource<std::string>>(provider, ResultsPage{});
    source->columnRegistry().registerMarginColumn("leftMarginColumn");
    source->columnRegistry().registerColumn("pathColumn", [](const std::string& entry, const IndexPath&) {
        return CellContents{entry, std::nullopt, "FileCell-Name"};
    });
    source->columnRegistry().registerSectionHeader(
        [](int section, const std::vector<std::string>&) { return CellContents{"Section " + std::to_string(section), {}, ""}; });
    // A section header is 36 pixels high, or 0 when its section has no entries; here each has 100.
    source->setHeightSpecifier([](int, const std::vector<std::string>& entries) { return entries.empty() ? 0.0 : 36.0; });
    // Declared before the view, so the view is destroyed first and never points at a model that is
    // gone.
    GenericDataSourceModel<std::string> model(source, kRowHeight);
    QTableView view;
    view.resize(455, 576);
    view.setModel(&model);
    view.show();
    for (auto _ : state) {
        bool done = false;
        source->reload([&](std::optional<Error>) { done = true; });
        // The reload reports back through the main queue, which runs only when it is drained;
        // without this loop done would stay false.
        while (!done)
            MainQueue::drain();
        scrollToEnd(view);
        // Returns to the top so that the next iteration again scrolls the full length; this step
        // is timed in both benchmarks.
        view.scrollToTop();
    }
    state.SetItemsProcessed(state.iterations() * kSections * kRowsPerSection);
}

void standardItemModel(benchmark::State& state)
{
    // Built once before the loop, so only the conversion to QString and the creation of the items
    // are measured.
    auto all = sections();
    QStandardItemModel model;
    QTableView view;
    view.resize(455, 576);
    view.setModel(&model);
    view.show();
    for (auto _ : state) {
        // Clearing also drops the columns, which is why their number is set again. Two columns
        // match the margin and path columns of the other table.
        model.clear();
        model.setColumnCount(2);
        for (int section = 0; section < kSections; ++section) {
            // The model takes ownership of the appended items and deletes them at the next
            // clear().
            QList<QStandardItem*> header{new QStandardItem(QString("Section %1").arg(section)), new QStandardItem()};
            header[0]->setSizeHint(QSize(-1, 36));
            model.appendRow(header);
            for (const auto& entry : all[section])
                model.appendRow({new QStandardItem(), new QStandardItem(QString::fromStdString(entry))});
        }
        scrollToEnd(view);
        view.scrollToTop();
    }
    state.SetItemsProcessed(state.iterations() * kSections * kRowsPerSection);
}

}  // namespace

// Without UseRealTime the names get no suffix, so main pairs them by the bare function names.
BENCHMARK(dataSourceAdapter)->Unit(benchmark::kMillisecond);
BENCHMARK(standardItemModel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before QApplication, which chooses its platform plugin while it is constructed.
    // The final 0 keeps a value already set in the environment, so a run on a real display remains
    // possible.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return runWithRatios(argc, argv, {{"dataSourceAdapter", "standardItemModel"}});
}
