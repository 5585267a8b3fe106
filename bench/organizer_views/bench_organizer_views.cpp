// 10,000 rows of seven columns, as the organizer's Track Pool shows them, inserted into the
// framework's report list view and sorted by title, beside a plain QTreeView over a
// QStandardItemModel holding the same rows and sorting them with its own sort. Both views are
// parented to a window and take their rows one at a time, as a fill does. The sorts run twice:
// over titles in ASCII and over titles in several alphabets with accents, whose keys need the
// folding table.
//
// Goals: insert at most 1.5 times and sort at most 1.5 times the plain view's time; at most
// 1 KiB of memory per row beyond the texts (counter bytes_per_row_beyond_texts).
#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "framework/list_ctrl.h"
#include "platform/collation.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 7;
using Row = std::array<std::string, kColumns>;

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> made;
    std::mt19937 random(46);
    const char* genres[] = {"Jazz", "Rock", "Classical", "Blues", "--"};
    for (int i = 0; i < kRows; ++i) {
      const unsigned n = random();
      char time[16], date[32];
      std::snprintf(time, sizeof time, "%02u:%02u", n % 12, (n / 12) % 60);
      std::snprintf(date, sizeof date, "%02u/%02u/1999 12:%02u:00", 1 + n % 12, 1 + n % 28, n % 60);
      made.push_back(Row{"", "Title " + std::to_string(n % 100000) + (i % 3 ? " Live" : ""), "Artist " + std::to_string(n % 997),
                         "Album " + std::to_string(n % 301), genres[n % 5], time, date});
    }
    return made;
  }();
  return rows;
}

// The same rows with titles of an international library.
const std::vector<Row>& InternationalRows() {
  static const std::vector<Row> rows = [] {
    const char* words[] = {"Έλα",   "έλα",    "Ωμέγα", "Ἀθῆναι", "Ёжик",  "Яблоко", "Ærø",   "Østen",
                           "Ștefan", "Việt",  "Zoë",   "Λάμψη",  "ΛΑΜΨΗ", "Добрый", "Straße", "Łódź"};
    std::vector<Row> made = Rows();
    for (size_t i = 0; i < made.size(); ++i) made[i][1] = words[i % std::size(words)] + made[i][1].substr(5);
    return made;
  }();
  return rows;
}

QApplication& Application() {
  static int argc = 1;
  static char name[] = "bench_organizer_views";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

class ListFixture {
 public:
  ListFixture() {
    host.Create("host", 0, framework::CRect{0, 0, 700, 400}, nullptr, 0);
    list.Create("", framework::WS_CHILD | framework::WS_VISIBLE | framework::LVS_REPORT | framework::LVS_SHOWSELALWAYS,
                framework::CRect{0, 0, 700, 400}, &host, 1008);
    list.SetExtendedStyle(framework::LVS_EX_FULLROWSELECT | framework::LVS_EX_HEADERDRAGDROP);
    const char* headings[] = {"", "Title", "Artist", "Album", "Genre", "Time", "Download Date"};
    for (int c = 0; c < kColumns; ++c) list.InsertColumn(c, headings[c], framework::LVCFMT_LEFT, 100);
  }
  void Fill(const std::vector<Row>& rows = Rows()) {
    for (int i = 0; i < kRows; ++i) {
      const Row& row = rows[static_cast<size_t>(i)];
      framework::LVITEM item;
      item.mask = framework::LVIF_TEXT | framework::LVIF_IMAGE | framework::LVIF_PARAM | framework::LVIF_STATE;
      item.iItem = list.GetItemCount();
      item.pszText = const_cast<char*>("");
      item.lParam = i + 1;
      const int at = list.InsertItem(item);
      for (int c = 1; c < kColumns; ++c) list.SetItemText(at, c, row[static_cast<size_t>(c)]);
    }
  }
  framework::CWnd host;
  framework::CListCtrl list;
};

class ModelFixture {
 public:
  ModelFixture() : model(0, kColumns) {
    view.setModel(&model);
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.resize(700, 400);
  }
  void Fill(const std::vector<Row>& rows = Rows()) {
    for (int i = 0; i < kRows; ++i) {
      const Row& row = rows[static_cast<size_t>(i)];
      QList<QStandardItem*> items;
      for (int c = 0; c < kColumns; ++c) items.append(new QStandardItem(QString::fromStdString(row[static_cast<size_t>(c)])));
      items[0]->setData(i + 1, Qt::UserRole);
      model.appendRow(items);
    }
  }
  QStandardItemModel model;
  QTreeView view;
};

void BM_ListViewInsert(benchmark::State& state) {
  Application();
  for (auto _ : state) {
    state.PauseTiming();
    auto* fixture = new ListFixture();
    state.ResumeTiming();
    fixture->Fill();
    state.PauseTiming();
    if (fixture->list.GetItemCount() != kRows || fixture->list.GetItemText(kRows - 1, 6) != Rows().back()[6])
      state.SkipWithError("the rows did not arrive");
    delete fixture;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PlainQtViewInsert(benchmark::State& state) {
  Application();
  for (auto _ : state) {
    state.PauseTiming();
    auto* fixture = new ModelFixture();
    state.ResumeTiming();
    fixture->Fill();
    state.PauseTiming();
    if (fixture->model.rowCount() != kRows) state.SkipWithError("the rows did not arrive");
    delete fixture;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The sorts' argument: 0 the ASCII titles, 1 the international ones.
const std::vector<Row>& RowsOf(const benchmark::State& state) { return state.range(0) ? InternationalRows() : Rows(); }

// Each pass sorts the other way, so that no pass finds the rows in order.
void BM_ListViewSortByTitle(benchmark::State& state) {
  Application();
  ListFixture fixture;
  fixture.Fill(RowsOf(state));
  bool descending = false;
  for (auto _ : state) {
    fixture.list.SortItemsByColumnText(1, descending);
    descending = !descending;
  }
  // The last pass sorted the other way from the one descending now names.
  if (platform::CompareCollated(fixture.list.GetItemText(0, 1), fixture.list.GetItemText(kRows - 1, 1)) == (descending ? 1 : -1))
    state.SkipWithError("not sorted");
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PlainQtViewSortByTitle(benchmark::State& state) {
  Application();
  ModelFixture fixture;
  fixture.Fill(RowsOf(state));
  fixture.model.setSortRole(Qt::DisplayRole);
  bool descending = false;
  for (auto _ : state) {
    fixture.view.sortByColumn(1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    descending = !descending;
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The heap the list's rows take beyond the bytes of their texts.
void BM_ListViewMemoryPerRow(benchmark::State& state) {
  Application();
  double perRow = 0;
  for (auto _ : state) {
    ListFixture fixture;
    const size_t before = mallinfo2().uordblks;
    fixture.Fill();
    const size_t after = mallinfo2().uordblks;
    size_t texts = 0;
    for (const Row& row : Rows())
      for (const std::string& text : row) texts += text.size() + 1;
    perRow = (static_cast<double>(after) - static_cast<double>(before) - static_cast<double>(texts)) / kRows;
  }
  state.counters["bytes_per_row_beyond_texts"] = perRow;
}

BENCHMARK(BM_ListViewInsert)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainQtViewInsert)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ListViewSortByTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainQtViewSortByTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ListViewMemoryPerRow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
