/*
 * Gives the statistics pages their Qt Charts helpers: palette recolouring, chart factories, text
 * marks, bars each with a colour of their own, and a turnable pie. A part's designed colour is
 * kept as a dynamic property on the bar set, slice or line. ApplyPaletteToChart derives the drawn
 * colour from that property again whenever the view's palette changes or the view is shown.
 * ChartMarks keeps its own graphics items as children of the chart and places them from the
 * chart's value mapping, again after each plot-area change. ColouredBars combines a stacked
 * horizontal bar series, hidden or shown axes and ChartMarks. TurningPie wraps a pie series whose
 * start angle can be moved.
 */
#include "statistics/charts.h"
#include "shell/palettecolours.h"
#include "statistics/views.h"
#include <QBarCategoryAxis>
#include <QAbstractAxis>
#include <QAbstractBarSeries>
#include <QBarSet>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <optional>

namespace quillon {

namespace {

// Slices smaller than this share (percent) get their label only on hover.
constexpr double kLabelledShare = 3.0;

// The colour a series part was given, as designed for a light window.
constexpr const char* kDesignedColour = "designedColour";

// Used by marks with no foreground of their own; it is read at paint time, so a palette change
// shows on the next repaint.
QColor ChartText(const QChart* chart) { return chart->palette().color(QPalette::WindowText); }

// The colour a part was designed with, as drawn on the palette; nothing for
// a part coloured otherwise.
std::optional<QColor> DrawnColour(const QObject* part, const QPalette& palette) {
    const QVariant designed = part->property(kDesignedColour);
    // A part never given a designed colour has no such property and keeps whatever colour it has.
    if (!designed.isValid()) return std::nullopt;
    return OnWindow(designed.value<QColor>(), palette);
}

void Recolour(QBarSet* set, const QPalette& palette) {
    if (const auto colour = DrawnColour(set, palette)) {
        set->setColor(*colour);
        // darker(140) divides the colour's value by 1.4, so a full 255 becomes about 182 for the
        // border.
        set->setBorderColor(colour->darker(140));
    }
}

void Recolour(QPieSlice* slice, const QPalette& palette) {
    // The label colour follows the palette even for slices without a designed colour.
    slice->setLabelColor(palette.color(QPalette::WindowText));
    if (const auto colour = DrawnColour(slice, palette)) {
        slice->setColor(*colour);
        slice->setBorderColor(colour->darker(150));
    }
}

void Recolour(QXYSeries* line, const QPalette& palette) {
    if (const auto colour = DrawnColour(line, palette)) line->setColor(*colour);
}

// A mark: its text on a small box of its own colour.
class MarkItem : public QGraphicsItem {
public:
    MarkItem(const QString& text, const QFont& font, const QColor& background,
             const QColor& foreground, QGraphicsItem* parent)
        : QGraphicsItem(parent), text_(text), font_(font), background_(background),
          foreground_(foreground) {
        const QFontMetricsF metrics(font_);
        // Six pixels of width and two of height pad the text inside its box. The size is fixed
        // here, so place() can centre or offset the mark without painting it first.
        size_ = QSizeF(metrics.horizontalAdvance(text_) + 6, metrics.height() + 2);
        // A raised z keeps the mark above items of the chart with lower z values.
        setZValue(10);
    }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QColor foreground = foreground_.isValid()
                                      ? foreground_
                                      : ChartText(static_cast<const QChart*>(parentItem()));
        // The default background is transparent (alpha 0), and then no box is filled.
        if (background_.alpha() > 0) painter->fillRect(boundingRect(), background_);
        painter->setFont(font_);
        // Inside a bar the text stands out in white on a dark shadow.
        if (inside_) {
            painter->setPen(QColor(0, 0, 0, 160));
            painter->drawText(boundingRect().translated(1, 1), Qt::AlignCenter, text_);
            painter->setPen(Qt::white);
        } else {
            painter->setPen(foreground);
        }
        painter->drawText(boundingRect(), Qt::AlignCenter, text_);
    }
    void setInside(bool inside) {
        // Repaints only on a real change, since place() calls this for every mark each time the
        // plot moves.
        if (inside != inside_) {
            inside_ = inside;
            update();
        }
    }
    const QString& text() const { return text_; }
    QSizeF size() const { return size_; }

private:
    QString text_;
    QFont font_;
    QColor background_;
    QColor foreground_;
    QSizeF size_;
    bool inside_ = false;
};

} // namespace

StatChartView::StatChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
}

void StatChartView::mousePressEvent(QMouseEvent* event) {
    // The base class handles the press first; only the left button emits clicked.
    QChartView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}

void StatChartView::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    // A palette change on the view recolours its chart at once.
    if (event->type() == QEvent::PaletteChange) ApplyPaletteToChart(chart(), palette());
}

void StatChartView::showEvent(QShowEvent* event) {
    // Axes and series a page added after making the view are coloured too.
    ApplyPaletteToChart(chart(), palette());
    QChartView::showEvent(event);
}

// A null chart is ignored. The background takes the palette's base colour, texts the window-text
// colour, and axis lines and grid the mid colour. Bar, pie and XY series are recoloured from their
// designed colours; other kinds of series keep theirs.
void ApplyPaletteToChart(QChart* chart, const QPalette& palette) {
    if (!chart) return;
    const QColor text = palette.color(QPalette::WindowText);
    const QColor lines = palette.color(QPalette::Mid);
    chart->setPalette(palette);
    chart->setBackgroundBrush(palette.brush(QPalette::Base));
    chart->setBackgroundPen(Qt::NoPen);
    chart->setTitleBrush(text);
    chart->legend()->setLabelColor(text);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setLinePenColor(lines);
        axis->setGridLineColor(lines);
    }
    for (QAbstractSeries* series : chart->series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets()) Recolour(set, palette);
        } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
            for (QPieSlice* slice : pie->slices()) Recolour(slice, palette);
        } else if (auto* line = qobject_cast<QXYSeries*>(series)) {
            Recolour(line, palette);
        }
    }
    chart->update();
}

void SetDesignedColour(QChart* chart, QBarSet* set, const QColor& designed) {
    // The designed colour is stored before drawing, so later palettes can derive the drawn colour
    // from it again. Here it is drawn with the chart's current palette, which showEvent replaces
    // with the view's.
    set->setProperty(kDesignedColour, designed);
    Recolour(set, chart->palette());
}

void SetDesignedColour(QChart* chart, QPieSlice* slice, const QColor& designed) {
    slice->setProperty(kDesignedColour, designed);
    Recolour(slice, chart->palette());
}

void SetDesignedColour(QChart* chart, QXYSeries* line, const QColor& designed) {
    line->setProperty(kDesignedColour, designed);
    Recolour(line, chart->palette());
}

QChart* MakeChart() {
    auto* chart = new QChart;
    // Animation is off, so bars, lines and marks move straight to their new places when data
    // changes.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setVisible(false);
    chart->setLocalizeNumbers(true);
    return chart;
}

QChart* MakeBareChart() {
    QChart* chart = MakeChart();
    // The chart's own margins and its layout's content margins are both zeroed, and the background
    // hidden, so the plot fills the whole view.
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundVisible(false);
    return chart;
}

// The marks are a QObject child of the chart, and follow every move of its plot area.
ChartMarks::ChartMarks(QChart* chart) : QObject(chart), chart_(chart) {
    connect(chart_, &QChart::plotAreaChanged, this, [this] { place(); });
}

void ChartMarks::clear() {
    // The items were created here, so deleting them removes them from the chart.
    for (const Mark& mark : marks_) delete mark.item;
    marks_.clear();
}

void ChartMarks::add(QAbstractSeries* series, QPointF value, const QString& text, Place place,
                     const QColor& background, const QColor& foreground) {
    QFont font = chart_->font();
    // Marks use 85% of the chart font, never below 6 points: 10 pt gives 8.5 pt. A pixel-sized
    // font reports -1 and so gets 6.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.85));
    auto* item = new MarkItem(text, font, background, foreground, chart_);
    // A new mark takes the current visibility, so marks added while hidden stay hidden.
    item->setVisible(visible_);
    marks_.push_back({series, value, place, item});
    // The parameter named place hides the member function, hence this->.
    this->place();
}

void ChartMarks::setVisible(bool visible) {
    visible_ = visible;
    for (const Mark& mark : marks_) mark.item->setVisible(visible);
}

void ChartMarks::place() {
    const QRectF plot = chart_->plotArea();
    for (const Mark& mark : marks_) {
        auto* item = static_cast<MarkItem*>(mark.item);
        // mapToPosition goes through the series' attached axes, which is why ColouredBars keeps
        // axes even when none is drawn.
        const QPointF at = chart_->mapToPosition(mark.value, mark.series);
        const QSizeF size = item->size();
        const qreal top = at.y() - size.height() / 2;
        if (mark.place == Place::Centred) {
            item->setPos(at.x() - size.width() / 2, top);
            continue;
        }
        // Beside the bar's end, or inside it when the plot ends first.
        const bool inside = at.x() + 3 + size.width() > plot.right() &&
                            at.x() - size.width() - 3 >= plot.left();
        item->setInside(inside);
        item->setPos(inside ? at.x() - size.width() - 3 : at.x() + 3, top);
    }
}

QStringList ChartMarks::texts() const {
    QStringList texts;
    for (const Mark& mark : marks_) texts << static_cast<const MarkItem*>(mark.item)->text();
    return texts;
}

ColouredBars::ColouredBars(QChart* chart, bool axes, bool legend)
    : QObject(chart), chart_(chart), series_(new QHorizontalStackedBarSeries),
      categories_(new QBarCategoryAxis), values_(new QValueAxis), marks_(new ChartMarks(chart)) {
    series_->setBarWidth(0.7);
    chart_->addSeries(series_);
    chart_->addAxis(categories_, Qt::AlignLeft);
    chart_->addAxis(values_, Qt::AlignBottom);
    series_->attachAxis(categories_);
    series_->attachAxis(values_);
    values_->setLabelFormat("%.0f");
    // The value mapping of the marks needs the axes even where none is drawn.
    categories_->setVisible(axes);
    values_->setVisible(axes);
    chart_->legend()->setVisible(legend);
    chart_->legend()->setAlignment(Qt::AlignRight);
}

void ColouredBars::setBars(const std::vector<Bar>& bars) {
    // The bars are kept as given, for bars(). clear() on the series also deletes the old sets, so
    // nothing of the last call remains.
    bars_ = bars;
    marks_->clear();
    series_->clear();
    QStringList labels;
    double largest = 0;
    for (const Bar& bar : bars) {
        // Escaping makes a label with < or & show as typed rather than as markup.
        labels << bar.label.toHtmlEscaped();
        largest = std::max(largest, bar.value);
    }
    categories_->clear();
    categories_->append(labels);
    // One set per bar, so each has a colour of its own; the set of the top
    // bar comes first, so the legend reads from the top down like the chart.
    const auto n = static_cast<int>(bars.size());
    for (int i = n - 1; i >= 0; --i) {
        const Bar& bar = bars[static_cast<size_t>(i)];
        auto* set = new QBarSet((bar.legend.isEmpty() ? bar.label : bar.legend).toHtmlEscaped());
        // Each set holds n values, all zero but its own row. With n = 3, the set of bar 2 is {0,
        // 0, v}, and stacking adds nothing to the other rows.
        QList<qreal> values(n, 0.0);
        values[i] = bar.value;
        set->append(values);
        SetDesignedColour(chart_, set, bar.colour);
        series_->append(set);
    }
    // Room on the right for the marks.
    values_->setRange(0, largest > 0 ? largest * 1.2 : 1.0);
    for (int i = 0; i < n; ++i) {
        const Bar& bar = bars[static_cast<size_t>(i)];
        if (!bar.mark.isEmpty())
            marks_->add(series_, QPointF(bar.value, i), bar.mark, ChartMarks::Place::RightOf);
    }
}

TurningPie::TurningPie(QChart* chart, double startAngle)
    : QObject(chart), chart_(chart), series_(new QPieSeries), angle_(static_cast<int>(startAngle)) {
    series_->setPieSize(0.62);
    chart->addSeries(series_);
    // A drop shadow is turned on for the chart that holds the pie.
    chart->setDropShadowEnabled(true);
    setAngle(angle_);
}

void TurningPie::setSlices(const std::vector<PieSlice>& slices) {
    series_->clear();
    double total = 0;
    for (const PieSlice& slice : slices) total += slice.value;
    for (const PieSlice& slice : slices) {
        const double share = PercentOf(slice.value, total);
        auto* s = new QPieSlice(
            (slice.label + "  " + PercentText(share, 1)).toHtmlEscaped(), slice.value);
        SetDesignedColour(chart_, s, slice.colour);
        // Labels of thin slices would lie on top of each other; those show
        // while the pointer is over their slice.
        const bool wide = share >= kLabelledShare;
        s->setLabelVisible(wide);
        s->setLabelArmLengthFactor(0.12);
        if (!wide)
            connect(s, &QPieSlice::hovered, s, [s](bool over) { s->setLabelVisible(over); });
        series_->append(s);
    }
}

void TurningPie::setAngle(int degrees) {
    // Any integer maps into 0 to 359: -30 gives 330 and 370 gives 10. The end angle, 360 further,
    // keeps the pie a full circle.
    angle_ = ((degrees % 360) + 360) % 360;
    series_->setPieStartAngle(angle_);
    series_->setPieEndAngle(angle_ + 360);
}

} // namespace quillon
