/*
 * Builds the statistics pages that show file tallies by size class and by age class. Each shows
 * either a bar chart, by total size in MiB or by file count, or a listing grid, chosen with three
 * radio buttons. BarListingPage holds the shared layout and switching; SizesPage and DatePage fill
 * its grid and chart from the StatTallies they were given, and DatePage picks the accessed,
 * created or modified arrays by its kind. CombinedPage shows the three date kinds side by side in
 * one grouped horizontal bar chart, next to a seven-column listing. Grids are filled at
 * construction and on refresh; a chart is rebuilt only while it is shown.
 */
#include "statistics/agepages.h"
#include "statistics/charts.h"
#include "statistics/notes.h"
#include "statistics/widgets.h"
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace quillon {

namespace {

// The charts' MB are 1,048,576 bytes, so 3,145,728 bytes plot as 3.0.
constexpr double kMiB = 1048576.0;

// The first column names the age class, followed by size and count for each of access, create and
// modify.
const QStringList kCombinedTitles{"Combined dates", "Access Size",    "Access # files",
                                  "Create Size",    "Create # files", "Modify Size",
                                  "Modify # files"};

// The bars of one series of classes: by size in MB (unrounded) or by count,
// each with its share of the series total as its mark.
std::vector<ColouredBars::Bar> ClassBars(const std::vector<QString>& labels,
                                         const std::vector<double>& values,
                                         const ChartPalette& palette, size_t firstColour,
                                         bool megabytes) {
    // With values {3, 1} the total is 4, so the bars are marked with shares of 75 and 25 percent.
    // Colours are taken from firstColour + i, so the palette needs an entry for every bar from
    // there on, and labels must be at least as long as values.
    double total = 0;
    for (double v : values) total += v;
    std::vector<ColouredBars::Bar> bars;
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        // Megabytes show one decimal place, counts none.
        const QString shown = megabytes ? DecimalText(v, 1) : DecimalText(v, 0);
        bars.push_back({labels[i], v, palette[firstColour + i], PercentText(PercentOf(v, total), 1),
                        labels[i] + "  " + shown});
    }
    return bars;
}

} // namespace

BarListingPage::BarListingPage(const Names& names, const StatTallies& tallies,
                               const SizeUnits& units, const QStringList& titles, int rows,
                               QWidget* parent)
    : QWidget(parent), tallies_(tallies), units_(units) {
    setObjectName(names.page);
    QChart* chart = MakeChart();
    bars_ = new ColouredBars(chart, /*axes=*/true, /*legend=*/true);
    chartView_ = new StatChartView(chart, this);
    chartView_->setObjectName(names.chart);
    bySize_ = MakeRadio(names.bySize, "Chart by Size (in MB)", this);
    byCount_ = MakeRadio(names.byCount, "Chart by Number of Files", this);
    listing_ = MakeRadio(names.listing, "Listing", this);
    // This is checked before the toggled connections exist, so construction fills no chart; the
    // chart stays empty until showChoice first runs.
    bySize_->setChecked(true);
    grid_ = MakeListingGrid(names.grid, titles, {194, 189, 140}, rows, this);
    grid_->hide();

    // Kept so that addInfoButton can append after the stretch, at the right end of the row.
    choices_ = new QHBoxLayout;
    for (QRadioButton* radio : {bySize_, byCount_, listing_}) {
        choices_->addWidget(radio);
        // toggled also fires for the radio that is turned off; acting only on the one turned on
        // gives a single showChoice per change.
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on) showChoice();
        });
    }
    choices_->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chartView_, 1);
    layout->addWidget(grid_, 1);
    layout->addLayout(choices_);
}

void BarListingPage::addInfoButton(QPushButton* button) { choices_->addWidget(button); }

// Listing wins; otherwise the count radio decides, and size is the choice in every other case.
ChartChoice BarListingPage::choice() const {
    if (listing_->isChecked()) return ChartChoice::Listing;
    return byCount_->isChecked() ? ChartChoice::ByCount : ChartChoice::BySize;
}

void BarListingPage::showChoice() {
    const bool listing = choice() == ChartChoice::Listing;
    grid_->setVisible(listing);
    chartView_->setVisible(!listing);
    // The chart is rebuilt only while it is the view shown, from the tallies as they stand then.
    if (!listing) fillChart();
}

void BarListingPage::setControlsEnabled(bool enabled) {
    // Only the three radios change; an added info button stays enabled.
    for (QRadioButton* radio : {bySize_, byCount_, listing_}) radio->setEnabled(enabled);
}

SizesPage::SizesPage(const StatTallies& tallies, const SizeUnits& units, QWidget* parent)
    : BarListingPage({"pgSizes", "Chart1", "rgSize1", "rgSize2", "rgSize0", "gridSizes"}, tallies,
                     units,
                     {"File size", "Total file size", "Number of files"}, kSizeClasses, parent) {
    fillGridSizes();
}

void SizesPage::doFileSizes() {
    fillGridSizes();
    rgSizesClick();
}

// The listing follows the size units, while the chart always plots MiB or counts.
void SizesPage::fillGridSizes() { FillListing(grid_, SizeListing(tallies_, units_)); }

void SizesPage::fillChart() {
    const bool bySize = choice() == ChartChoice::BySize;
    bars_->chart()->setTitle(bySize ? "File Sizes in MB" : "Number of Files");
    std::vector<QString> labels;
    std::vector<double> values;
    // Size classes run from 1 to kSizeClasses, so index 0 of the size arrays is never plotted.
    for (int k = 1; k <= kSizeClasses; ++k) {
        const auto i = static_cast<size_t>(k);
        labels.push_back(SizeClassLabel(k));
        values.push_back(bySize ? static_cast<double>(tallies_.sizeBytes[i]) / kMiB
                                : static_cast<double>(tallies_.sizeCount[i]));
    }
    // Bar colours start at palette entry 1.
    bars_->setBars(ClassBars(labels, values, initAColors(true), 1, bySize));
}

namespace {

BarListingPage::Names DateNames(DateKind kind) {
    switch (kind) {
    case DateKind::Accessed:
        return {"pgAccess", "chartAccess", "rgAccess1", "rgAccess2", "rgAccess0", "gridAccess"};
    case DateKind::Created:
        return {"pgCreated", "chartCreate", "rgCreate1", "rgCreate2", "rgCreate0", "gridCreate"};
    // Modified, like any value outside the three, breaks to the return after the switch, so every
    // path returns; the selectors below do the same.
    case DateKind::Modified: break;
    }
    return {"pgModified", "chartModify", "rgModify1", "rgModify2", "rgModify0", "gridModify"};
}

QString ListingTitle(DateKind kind) {
    switch (kind) {
    case DateKind::Accessed: return "Accessed Date";
    case DateKind::Created: return "Created Date";
    case DateKind::Modified: break;
    }
    return "Modified Date";
}

QString ChartTitle(DateKind kind, bool bySize) {
    const QString word = kind == DateKind::Accessed  ? "Access Date"
                         : kind == DateKind::Created ? "Created Date"
                                                     : "Modified Date";
    return word + (bySize ? " (file sizes in MB)" : " (Number of files)");
}

} // namespace

DatePage::DatePage(DateKind kind, const StatTallies& tallies, const SizeUnits& units,
                   QWidget* parent)
    : BarListingPage(DateNames(kind), tallies, units,
                     {ListingTitle(kind), "Total file size", "Number of files"}, kAgeClasses,
                     parent),
      kind_(kind) {
    const int which = static_cast<int>(kind);
    // Both arrays are indexed by the kind's integer value, so their entries follow the enum's
    // order: Accessed, Created, Modified.
    const char* buttons[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3"};
    const QString notes[] = {kAccessNote, kCreatedNote, kModifiedNote};
    // The base constructor has already built the radio row, so the button lands after its stretch.
    addInfoButton(MakeInfoButton(buttons[which], notes[which], this));
    fillGridDates();
}

const std::array<int64_t, kAgeClasses>& DatePage::counts() const {
    switch (kind_) {
    case DateKind::Accessed: return tallies_.ageAccessCount;
    case DateKind::Created: return tallies_.ageCreateCount;
    case DateKind::Modified: break;
    }
    return tallies_.ageModifyCount;
}

const std::array<int64_t, kAgeClasses>& DatePage::bytes() const {
    switch (kind_) {
    case DateKind::Accessed: return tallies_.ageAccessBytes;
    case DateKind::Created: return tallies_.ageCreateBytes;
    case DateKind::Modified: break;
    }
    return tallies_.ageModifyBytes;
}

void DatePage::refresh() {
    fillGridDates();
    // The grid is filled first, then showChoice refills the chart only if the chart is the view
    // shown.
    showChoice();
}

void DatePage::fillGridDates() {
    // The headers are set again from the kind each time the grid is refilled.
    grid_->setHorizontalHeaderLabels({ListingTitle(kind_), "Total file size", "Number of files"});
    FillListing(grid_, AgeListing(counts(), bytes(), units_));
}

void DatePage::fillChart() {
    const bool bySize = choice() == ChartChoice::BySize;
    bars_->chart()->setTitle(ChartTitle(kind_, bySize));
    std::vector<QString> labels;
    std::vector<double> values;
    // Age classes run from 0, unlike size classes, which start at 1.
    for (int a = 0; a < kAgeClasses; ++a) {
        const auto i = static_cast<size_t>(a);
        labels.push_back(AgeClassLabel(a));
        values.push_back(bySize ? static_cast<double>(bytes()[i]) / kMiB
                                : static_cast<double>(counts()[i]));
    }
    bars_->setBars(ClassBars(labels, values, initAColors(true), 1, bySize));
}

CombinedPage::CombinedPage(const StatTallies& tallies, const SizeUnits& units, QWidget* parent)
    : QWidget(parent), tallies_(tallies), units_(units) {
    setObjectName("pgCombined");
    QChart* chart = MakeChart();
    chart->setTitle("Combination Access/Created/Modified Chart");
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    series_ = new QHorizontalBarSeries;
    series_->setBarWidth(0.8);
    Series8 = new QBarSet("Modified");
    SetDesignedColour(chart, Series8, QColor(0xFF, 0x00, 0x00));
    Series7 = new QBarSet("Created");
    SetDesignedColour(chart, Series7, QColor(0x00, 0xFF, 0x00));
    Series6 = new QBarSet("Accessed");
    SetDesignedColour(chart, Series6, QColor(0x00, 0x00, 0xFF));
    // The first set is drawn lowest in each group.
    series_->append(Series6);
    series_->append(Series7);
    series_->append(Series8);
    chart->addSeries(series_);
    categories_ = new QBarCategoryAxis;
    // Axis labels may be drawn as HTML, so escaping keeps a class label's < or & literal.
    for (int a = 0; a < kAgeClasses; ++a) categories_->append(AgeClassLabel(a).toHtmlEscaped());
    values_ = new QValueAxis;
    // Whole numbers on the value axis.
    values_->setLabelFormat("%.0f");
    chart->addAxis(categories_, Qt::AlignLeft);
    chart->addAxis(values_, Qt::AlignBottom);
    series_->attachAxis(categories_);
    series_->attachAxis(values_);
    chartCombine = new StatChartView(chart, this);
    chartCombine->setObjectName("chartCombine");

    rbCombine1 = MakeRadio("rbCombine1", "Chart by Size (in MB)", this);
    rbCombine2 = MakeRadio("rbCombine2", "Chart by Number of Files", this);
    rgCombine0 = MakeRadio("rgCombine0", "Listing", this);
    // This is checked before connecting, so no chart is drawn until rgCombineClick first runs.
    rbCombine1->setChecked(true);
    gridCombine =
        MakeListingGrid("gridCombine", kCombinedTitles, {119, 97, 78, 86, 71, 85, 72}, kAgeClasses, this);
    gridCombine->hide();
    SpeedButton4 = MakeInfoButton("SpeedButton4", kCombinedNote, this);

    auto* choices = new QHBoxLayout;
    for (QRadioButton* radio : {rbCombine1, rbCombine2, rgCombine0}) {
        choices->addWidget(radio);
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on) rgCombineClick();
        });
    }
    choices->addStretch();
    choices->addWidget(SpeedButton4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chartCombine, 1);
    layout->addWidget(gridCombine, 1);
    layout->addLayout(choices);
    // Only the listing is filled here; refresh refills both the listing and the shown chart.
    fillCombinedGridDates();
}

ChartChoice CombinedPage::choice() const {
    if (rgCombine0->isChecked()) return ChartChoice::Listing;
    return rbCombine2->isChecked() ? ChartChoice::ByCount : ChartChoice::BySize;
}

void CombinedPage::refresh() {
    fillCombinedGridDates();
    rgCombineClick();
}

void CombinedPage::fillCombinedGridDates() {
    FillListing(gridCombine, CombinedListing(tallies_, units_));
}

void CombinedPage::rgCombineClick() {
    // Switches between this page's own grid and chart, as BarListingPage::showChoice does for its
    // pages.
    const bool listing = choice() == ChartChoice::Listing;
    gridCombine->setVisible(listing);
    chartCombine->setVisible(!listing);
    if (!listing) fillChart();
}

void CombinedPage::fillChart() {
    const bool bySize = choice() == ChartChoice::BySize;
    const auto fill = [bySize](QBarSet* set, const std::array<int64_t, kAgeClasses>& counts,
                               const std::array<int64_t, kAgeClasses>& bytes) {
        // Each set is emptied first, so a refill replaces the bars instead of adding to them.
        set->remove(0, set->count());
        for (size_t a = 0; a < static_cast<size_t>(kAgeClasses); ++a)
            set->append(bySize ? static_cast<double>(bytes[a]) / kMiB
                               : static_cast<double>(counts[a]));
    };
    fill(Series6, tallies_.ageAccessCount, tallies_.ageAccessBytes);
    fill(Series7, tallies_.ageCreateCount, tallies_.ageCreateBytes);
    fill(Series8, tallies_.ageModifyCount, tallies_.ageModifyBytes);
    double largest = 0;
    for (const QBarSet* set : {Series6, Series7, Series8})
        for (int i = 0; i < set->count(); ++i) largest = std::max(largest, set->at(i));
    // Gives 5 percent headroom above the tallest bar, so a largest value of 200 gives an axis up
    // to 210; when every bar is zero the range is 0 to 1 rather than empty.
    values_->setRange(0, largest > 0 ? largest * 1.05 : 1.0);
    values_->setLabelFormat("%.0f");
}

QList<qreal> CombinedPage::barValues(const QString& date) const {
    // Any name other than "Accessed" or "Created" reads the modified set. The values are the
    // chart's as last filled: empty before the first fillChart, and in MB or counts as the choice
    // stood then.
    const QBarSet* set = date == "Accessed" ? Series6 : date == "Created" ? Series7 : Series8;
    QList<qreal> values;
    for (int i = 0; i < set->count(); ++i) values << set->at(i);
    return values;
}

void CombinedPage::setControlsEnabled(bool enabled) {
    for (QRadioButton* radio : {rbCombine1, rbCombine2, rgCombine0}) radio->setEnabled(enabled);
}

} // namespace quillon
