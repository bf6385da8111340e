/*
 * Lays out a table of five cluster sizes, 4K to 64K, with the FAT and FAT32 ranges beside each, a
 * wasted-space column filled from ComputeOverhang, and a bar chart spanning those rows. doOverHang
 * computes the figures for one measured cluster size from the shared tallies and size units. It
 * then fills the labels and bars and hands the matching row to drawClusterArrow. drawClusterArrow
 * moves a red arrow into that row and shows or hides a panel that covers the whole page, and
 * resizeEvent keeps that panel matching the page's size.
 */
#include "statistics/overhangpage.h"
#include "statistics/charts.h"
#include "statistics/notes.h"
#include "statistics/widgets.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quillon {

namespace {

// Column 3 has no heading and holds only the arrow, between the cluster sizes and the chart.
constexpr int kArrowColumn = 3;

// A right-pointing arrow, drawn for the screen's scale.
QPixmap ArrowPicture(int height, qreal ratio) {
    // The width is twice the height. The buffer is sized in device pixels and tagged with the
    // ratio, so at height 16 and ratio 2 it holds 64 by 32 pixels yet draws as 32 by 16.
    const int width = height * 2;
    QPixmap picture(QSize(width, height) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    const qreal mid = height / 2.0;
    // The shaft runs 18% of the height above and below the centre up to 55% of the width. There
    // the head widens to 1 pixel from the top and bottom and meets at the right edge, inset by 1
    // so the outline pen is not clipped.
    arrow.moveTo(0, mid - height * 0.18);
    arrow.lineTo(width * 0.55, mid - height * 0.18);
    arrow.lineTo(width * 0.55, 1);
    arrow.lineTo(width - 1, mid);
    arrow.lineTo(width * 0.55, height - 1);
    arrow.lineTo(width * 0.55, mid + height * 0.18);
    arrow.lineTo(0, mid + height * 0.18);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(0xFF, 0, 0));
    p.setPen(QPen(QColor(0x80, 0, 0), 1));
    p.drawPath(arrow);
    return picture;
}

} // namespace

// Builds every widget once; doOverHang later changes only texts, bars and the arrow's position.
OverhangPage::OverhangPage(const StatTallies& tallies, const SizeUnits& units, QWidget* parent)
    : QWidget(parent), tallies_(tallies), units_(units) {
    setObjectName("pgOverhang");
    QLabel* heading = MakeHeading("lbOverhangTitle", "Cluster overhang for FAT and FAT32 drives", this);

    table_ = new QGridLayout;
    table_->setHorizontalSpacing(12);
    const char* titles[] = {"FAT Partion size", "FAT 32 Size", "Cluster size", "", "Percent wasted",
                            "Wasted space"};
    for (int c = 0; c < 6; ++c) {
        // The empty fourth title is skipped, which leaves the arrow column without a heading.
        if (!*titles[c]) continue;
        QLabel* title = MakeHeading(QString("lbOverTitle%1").arg(c).toLatin1().constData(), titles[c], this);
        // The wasted-space heading is right-aligned so it sits over its right-aligned figures.
        table_->addWidget(title, 0, c, c == 5 ? Qt::AlignRight : Qt::AlignLeft);
    }
    const char* partitions[] = {"255 MB", "256 MB - 511 MB", "512 MB - 1023 MB", "1 GB - 2 GB",
                                "2 GB - 4 GB"};
    const char* fat32[] = {"Less than 8GB", "Less than 16GB", "Less than 32GB", "32GB or more", ""};
    const char* sizes[] = {"4K", "8K", "16K", "32K", "64K"};
    for (int r = 0; r < 5; ++r) {
        // Grid rows are r + 1 because row 0 holds the headings.
        const auto i = static_cast<size_t>(r);
        table_->addWidget(MakeLabel(QString("lbPartition%1").arg(r + 1).toLatin1().constData(),
                                    partitions[r], this), r + 1, 0);
        table_->addWidget(MakeLabel(QString("lbFat32%1").arg(r + 1).toLatin1().constData(), fat32[r],
                                    this), r + 1, 1);
        lblCSize[i] = MakeLabel(QString("lblCSize%1").arg(r + 1).toLatin1().constData(), sizes[r], this);
        lblOver[i] = MakeLabel(QString("lblOver%1").arg(r + 1).toLatin1().constData(), QString(), this);
        lblOver[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Reserves room for a fifteen-digit figure with separators, so the column does not widen
        // as the values change.
        lblOver[i]->setMinimumWidth(lblOver[i]->fontMetrics().horizontalAdvance("999,999,999,999,999"));
        table_->addWidget(lblCSize[i], r + 1, 2);
        table_->addWidget(lblOver[i], r + 1, 5);
        // Gives each of the five rows at least 30 pixels beside the chart that spans them.
        table_->setRowMinimumHeight(r + 1, 30);
    }
    const int arrowHeight = fontMetrics().height();
    imArrow = new QLabel(this);
    imArrow->setObjectName("imArrow");
    imArrow->setPixmap(ArrowPicture(arrowHeight, devicePixelRatioF()));
    imArrow->setFixedSize(arrowHeight * 2, arrowHeight);
    imArrow->hide();
    // Keeps the arrow column as wide as the arrow even while the arrow is hidden, so the table
    // does not shift when it appears.
    table_->setColumnMinimumWidth(kArrowColumn, arrowHeight * 2);

    QChart* chart = MakeBareChart();
    Series9 = new ColouredBars(chart, false, false);
    chartOverhang = new StatChartView(chart, this);
    chartOverhang->setObjectName("chartOverhang");
    chartOverhang->setMinimumWidth(180);
    // The chart spans grid rows 1 to 5 in column 4 and takes all extra width through the column
    // stretch.
    table_->addWidget(chartOverhang, 1, 4, 5, 1);
    table_->setColumnStretch(4, 1);

    pnlOverhang = new QWidget(this);
    pnlOverhang->setObjectName("pnlOverhang");
    QLabel* total = MakeLabel("lbTotalSizes", "Total file sizes:", pnlOverhang);
    lblSize = MakeLabel("lblSize", QString(), pnlOverhang);
    lblLbl = MakeLabel("lblLbl", "Actual space used:", pnlOverhang);
    lblNumFiles = MakeLabel("lblNumFiles", QString(), pnlOverhang);
    auto* summary = new QHBoxLayout(pnlOverhang);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->addWidget(total);
    summary->addWidget(lblSize);
    summary->addSpacing(20);
    summary->addWidget(lblLbl);
    summary->addSpacing(20);
    summary->addWidget(lblNumFiles);
    summary->addStretch();
    // Stays hidden until the first doOverHang that finds bytes to count.
    pnlOverhang->hide();

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setAccessibleName("Cluster overhang notes");
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setPlainText(kOverhangMemo.join("\n\n"));
    // On the window's background, whatever palette comes later.
    Memo1->viewport()->setBackgroundRole(QPalette::Window);

    // Which size the totals count.
    QLabel* measure = MakeLabel(
        "lblOverhangMeasure",
        "Total file sizes count the files' lengths (apparent sizes); actual space used rounds each "
        "file up to whole clusters",
        this);
    measure->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(table_);
    layout->addWidget(pnlOverhang);
    layout->addWidget(measure);
    layout->addWidget(Memo1, 1);

    // Over everything, until a drive with one of the five cluster sizes is shown.
    pnlCluster = MakeLabel("pnlCluster", kNotApplicable, this);
    pnlCluster->setAlignment(Qt::AlignCenter);
    pnlCluster->setFrameShape(QFrame::Panel);
    pnlCluster->setFrameShadow(QFrame::Raised);
    pnlCluster->setAutoFillBackground(true);
    pnlCluster->setWordWrap(true);
    QFont big = pnlCluster->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    pnlCluster->setFont(big);
    // Created last and raised so it paints over the table and chart; resizeEvent gives it the
    // page's full rectangle.
    pnlCluster->raise();
    // With -1 the cover panel starts visible.
    drawClusterArrow(-1);
}

void OverhangPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The cover panel is in no layout, so its geometry is set by hand on each resize.
    pnlCluster->setGeometry(rect());
}

// Returns false before touching any widget, so the page keeps whatever it last showed.
bool OverhangPage::doOverHang(int64_t clusterSize) {
    const OverhangFigures figures = ComputeOverhang(tallies_, clusterSize, units_);
    if (!figures.applicable) return false;
    // Fills exactly five wasted-space texts, one per table row, with 4K first.
    for (size_t i = 0; i < 5; ++i) lblOver[i]->setText(figures.wasted[i]);
    drawClusterArrow(figures.arrowRow);
    pnlOverhang->show();
    lblSize->setText(figures.sizeText);
    lblNumFiles->setText(figures.filesText);
    // The actual-space label takes the computed text only when there is an arrow row; otherwise it
    // keeps its caption.
    lblLbl->setText(figures.arrowRow ? figures.actualText : QString("Actual space used:"));
    // From the bottom up: 64K ... 4K, so each bar sits beside its row.
    std::vector<ColouredBars::Bar> bars;
    static const char* const kSizes[] = {"4K", "8K", "16K", "32K", "64K"};
    for (int i = 4; i >= 0; --i) {
        const double share = figures.percent[static_cast<size_t>(i)];
        // Each bar is labelled with its cluster size and carries its share formatted with no
        // decimals.
        bars.push_back({kSizes[i], share, QColor(0xFF, 0, 0), PercentText(share, 0), {}});
    }
    Series9->setBars(bars);
    return true;
}

// Stores the row for arrowRow(), then moves the arrow label.
void OverhangPage::drawClusterArrow(std::optional<int> row) {
    arrowRow_ = row;
    // Takes the arrow out of the grid first, so it never occupies two cells.
    table_->removeWidget(imArrow);
    if (row) {
        // Row 0 holds the headings, so table row 2 (16K) goes into grid row 3.
        table_->addWidget(imArrow, *row + 1, kArrowColumn, Qt::AlignLeft | Qt::AlignVCenter);
        imArrow->show();
    } else {
        imArrow->hide();
    }
    // An empty optional compares less than 0, so the panel shows both when there is no row and
    // when the row is -1.
    pnlCluster->setVisible(row < 0);
    // Raised again so the panel stays above the page's other children.
    pnlCluster->raise();
}

} // namespace quillon
