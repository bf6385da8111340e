/*
 * Shows two neighbouring rows of a duplicate finder's result side by side and colours each value
 * that differs. One window serves the whole run: DupCompareWindow makes it on first use, showFor
 * copies a finder's row order and groups and shares its store, and finderClosing drops them.
 * fillSide reads a file's current facts into a Half. HighlightDifferences compares the two Halves
 * to set colours, date arrows and the non-delete note. Prev and Next (PgUp, PgDn) move r_ to the
 * next pair that matches under the finder's grouping.
 */
#include "finders/frmDupCompare.h"
#include "finders/frmDup.h"
#include "inspect/filetexts.h"
#include "inspect/frmView.h"
#include "inspect/versionprofile.h"
#include "platform/checksum.h"
#include "platform/desktop.h"
#include "platform/filefacts.h"
#include "platform/paths.h"
#include "scan/hooks.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "shell/palettecolours.h"
#include "shell/printing.h"
#include "shell/protected.h"
#include "shell/routines.h"
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace quillon {

namespace {

// Chosen for a light window; drawn behind the palette's text (BehindText).
const QColor kAqua(0, 255, 255);   // a value that differs from the other side's
const QColor kYellow(255, 255, 0); // a file in the non-delete list
// Shown on a side whose file lies in a protected folder, on a yellow background.
const char* const kNonDelete = "** In Non-Delete List **";
const char* const kNoProfile = "Extended profile absent";

// Aqua adjusted for the window's palette. isHighlighted compares against this same function's
// result, so the two stay in step when the palette changes.
QColor differenceColour(const QWidget* w) { return BehindText(kAqua, w->window()->palette()); }

// A background, and optionally the text on it.
void setBackground(QWidget* w, const QColor& colour, const QColor& text = QColor()) {
    // Window and Base are both set so labels and list widgets take the colour. autoFillBackground
    // is needed for a plain QLabel to paint a background at all.
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    // An invalid default colour leaves the text colours as the palette already has them.
    if (text.isValid()) {
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Text, text);
    }
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The window's button face under the window's text.
void setNormalBackground(QWidget* w) {
    // The palette is reset first, so text colours left by an earlier setBackground (the white
    // print look) are dropped before the button face is applied.
    w->setPalette(QPalette());
    setBackground(w, w->window()->palette().color(QPalette::Button));
}

// The arrow pictures: a left or right pointing arrow, or an equal sign, in
// dark blue as it shows on the palette's window.
QPixmap arrowPicture(TfrmDupCompare::Arrow kind, const QPalette& palette) {
    // 24 by 16 pixels, the fixed size of each arrow label.
    QPixmap pixmap(24, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OnWindow(QColor(0, 0, 160), palette));
    if (kind == TfrmDupCompare::Arrow::Equal) {
        painter.drawRect(4, 4, 16, 3);
        painter.drawRect(4, 9, 16, 3);
        return pixmap;
    }
    QPainterPath path;
    // The left arrow's point is at x 1, mid-height 8, and its shaft runs from x 9 to 23 between y
    // 5 and 11. The right arrow mirrors it.
    if (kind == TfrmDupCompare::Arrow::Left) {
        path.moveTo(1, 8); path.lineTo(9, 1); path.lineTo(9, 5); path.lineTo(23, 5);
        path.lineTo(23, 11); path.lineTo(9, 11); path.lineTo(9, 15);
    } else {
        path.moveTo(23, 8); path.lineTo(15, 1); path.lineTo(15, 5); path.lineTo(1, 5);
        path.lineTo(1, 11); path.lineTo(15, 11); path.lineTo(15, 15);
    }
    path.closeSubpath();
    painter.drawPath(path);
    return pixmap;
}

// The Ignored horizontal policy lets a long value be cut off instead of widening the window beyond
// the 170-pixel minimum.
QLabel* valueLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(170);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, const char* hint) {
    auto* b = new QPushButton(caption, parent);
    if (hint) b->setToolTip(hint);
    // With autoDefault off, no button becomes the dialog's default when it takes focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds two mirrored halves, index 0 on the left and 1 on the right. Each half has four buttons,
// an icon, a group box with eight titled value rows under the non-delete line, and a profile list
// below. The two caption sets give each side different mnemonic letters.
TfrmDupCompare::TfrmDupCompare(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDupCompare");
    setWindowTitle("Compare file pairs");
    setModal(false);

    static const char* const kCaptions[2][4] = {{"&Open", "&View", "&Mark", "&Browse"},
                                                {"Ope&n", "Vi&ew", "M&ark", "Bro&wse"}};
    static const char* const kRowTitles[] = {"Folder:",       "Size:",        "Type:",
                                             "Creation date:", "Modify date:", "Access date:",
                                             "Attributes:",   "CRC Value:"};

    auto* halves = new QHBoxLayout;
    auto* profiles = new QHBoxLayout;
    std::array<QGridLayout*, 2> grids{};
    for (int s = 0; s < 2; ++s) {
        Half& h = half[static_cast<size_t>(s)];
        h.btOpen = makeButton(this, kCaptions[s][0], "Run/launch associated application");
        h.btView = makeButton(this, kCaptions[s][1], "View file");
        h.btMark = makeButton(this, kCaptions[s][2],
                              "Mark file for deletion (double click on grid also works)");
        h.btBrowse = makeButton(this, kCaptions[s][3], "Browse this file and folder");
        h.icon = new QLabel(this);
        h.icon->setFixedSize(32, 32);
        h.box = new QGroupBox(this);
        h.lblFolder = valueLabel(h.box);
        h.lblFolder->setWordWrap(true);
        h.lblSize = valueLabel(h.box);
        h.lblType = valueLabel(h.box);
        h.lblCreate = valueLabel(h.box);
        h.lblModify = valueLabel(h.box);
        h.lblAccess = valueLabel(h.box);
        h.lblAttributes = valueLabel(h.box);
        h.lblCRC = valueLabel(h.box);
        h.lblCRC->setFont(QFont("Courier New", font().pointSize()));
        // The checksum and its verdict show whole even at the window's smallest.
        h.lblCRC->setMinimumWidth(
            h.lblCRC->fontMetrics().horizontalAdvance("FFFFFFFF file contents are identical") + 4);
        h.lblNonDelete = new QLabel(h.box);
        h.lblNonDelete->setAlignment(Qt::AlignRight);
        h.profile = new QListWidget(this);
        h.profile->setAccessibleName(s == 0 ? "Left file" : "Right file");
        // Tall enough for eleven lines plus the frame.
        h.profile->setFixedHeight(h.profile->fontMetrics().lineSpacing() * 11 + 8);
        h.profile->setSelectionMode(QAbstractItemView::NoSelection);
        h.profile->setFocusPolicy(Qt::NoFocus);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(h.icon);
        for (QPushButton* b : {h.btOpen, h.btView, h.btMark, h.btBrowse}) buttons->addWidget(b);
        buttons->addStretch();

        auto* grid = new QGridLayout(h.box);
        grid->addWidget(h.lblNonDelete, 0, 0, 1, 2);
        const std::array<QLabel*, 8> values{h.lblFolder, h.lblSize,   h.lblType,
                                            h.lblCreate, h.lblModify, h.lblAccess,
                                            h.lblAttributes, h.lblCRC};
        for (int i = 0; i < 8; ++i) {
            grid->addWidget(new QLabel(kRowTitles[i], h.box), i + 1, 0, Qt::AlignTop);
            grid->addWidget(values[static_cast<size_t>(i)], i + 1, 1);
        }
        grid->setColumnStretch(1, 1);
        grids[static_cast<size_t>(s)] = grid;

        auto* column = new QVBoxLayout;
        column->addLayout(buttons);
        column->addWidget(h.box);
        halves->addLayout(column, 1);
        profiles->addWidget(h.profile, 1);
        if (s == 0) halves->addSpacing(32); // the arrows go here (placeArrows)
        // s is captured by value. The inner [&] takes this and s from the outer lambda, which
        // lives as long as the connection.
        connect(h.btOpen, &QPushButton::clicked, this,
                [this, s] { GuardedCall([&] { openClick(Side(s)); }); });
        connect(h.btView, &QPushButton::clicked, this,
                [this, s] { GuardedCall([&] { viewClick(Side(s)); }); });
        connect(h.btMark, &QPushButton::clicked, this,
                [this, s] { GuardedCall([&] { markClick(Side(s)); }); });
        connect(h.btBrowse, &QPushButton::clicked, this,
                [this, s] { GuardedCall([&] { browseClick(Side(s)); }); });
    }

    // One arrow per date row (creation, modify, access). Each stays hidden until
    // HighlightDifferences finds both dates of its row.
    for (size_t i = 0; i < 3; ++i) {
        arrows[i] = new QLabel(this);
        arrows[i]->setFixedSize(24, 16);
        arrows[i]->setToolTip("Arrow points to most recent entry");
        arrows[i]->hide();
    }

    pnlBottom = new QWidget(this);
    btPrev = makeButton(pnlBottom, "&Prev pair", "Display previous match (PgUp)");
    btNext = makeButton(pnlBottom, "&Next pair", "Display next match (PgDn)");
    btPrint = makeButton(pnlBottom, "Prin&t", "Print file details");
    btClose = makeButton(pnlBottom, "Close", nullptr);
    btCRC = makeButton(pnlBottom, "&CRC",
                       "If CRC values are different the the contents of each file is different");
    cbAutoCRC = new QCheckBox("Auto compare CRC vals (size must be the same)", pnlBottom);
    cbAutoCRC->setToolTip("If checked and file sizes are equal, will check CRC value");
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{btPrev, btNext, btPrint, btCRC, cbAutoCRC})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(btClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 3);
    layout->addLayout(halves);
    layout->addLayout(profiles);
    layout->addWidget(pnlBottom);

    OnClick(btNext, this, &TfrmDupCompare::btNextClick);
    OnClick(btPrev, this, &TfrmDupCompare::btPrevClick);
    OnClick(btCRC, this, &TfrmDupCompare::btCRCClick);
    OnClick(btPrint, this, &TfrmDupCompare::btPrintClick);
    // Close only hides the window; it is kept for the next showFor.
    connect(btClose, &QPushButton::clicked, this, &QDialog::hide);

    // Every value label starts on the button-face colour, the unhighlighted look.
    for (Half& h : half)
        for (QLabel* l : {h.lblSize, h.lblType, h.lblCreate, h.lblModify, h.lblAccess,
                          h.lblAttributes, h.lblCRC, h.lblNonDelete})
            setNormalBackground(l);
    resize(632, 437);
}

// Returns an empty string for a side with nothing shown; callers test for empty before acting.
std::string TfrmDupCompare::pathOf(Side side) const {
    const std::optional<Shown>& shown = half[side].shown;
    return shown ? JoinPath(shown->folder, shown->name) : std::string();
}

// Two empty sides count as the same and one empty side as different. The field comparison decides
// only when both sides are shown.
template <typename Field> bool TfrmDupCompare::sameOnBothSides(Field field) const {
    const std::optional<Shown>& a = half[Left].shown;
    const std::optional<Shown>& b = half[Right].shown;
    if (!a || !b) return a.has_value() == b.has_value();
    return field(*a, *b);
}

void TfrmDupCompare::showFor(TfrmDup* finder) {
    // owner_ is recorded so that Mark and the grid selection can reach the finder later.
    if (!finder) return;
    owner_ = finder;
    // A window of its own, but a child of the modal finder so it takes input.
    if (parentWidget() != finder) setParent(finder, Qt::Dialog);

    // The finder's rows as they stand now; a new search in the finder lists
    // into a new store, so these stay valid until the next show.
    matchKey_.reset();
    store_ = finder->sharedStore();
    rows_ = finder->lbFiles();
    groups_ = finder->lbGroups();
    matchKey_.emplace(*store_, finder->matchMode());
    const ResultGrid* grid = finder->resultGrid();
    // Browse needs the folder browser; without it the buttons stay away.
    for (Half& h : half) h.btBrowse->setVisible(bool(FinderHooks::browse));
    // Starts at the finder's selected row, or row 0 when none is selected. The right side takes
    // the next row, which may be past the end and then shows empty.
    r_ = std::max(0, grid->selectedRow());
    for (Half& h : half) h.lblCRC->clear();
    fillSide(Left, r_);
    fillSide(Right, r_ + 1);
    if (!isVisible()) {
        // Centred over the finder the first time round.
        const QRect area = finder->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    // Runs after show(), because adjustHeight inside it returns early while the window is hidden.
    HighlightDifferences();
    btCRC->setFocus();
}

void TfrmDupCompare::finderClosing(TfrmDup* finder) {
    // Only the owning finder's data is dropped. The parent check below is separate and detaches
    // the window from whichever finder holds it.
    if (finder == owner_) {
        owner_ = nullptr;
        // The sides keep what they show; the finder's list is let go.
        matchKey_.reset();
        store_.reset();
        rows_.clear();
        groups_.clear();
    }
    if (parentWidget() == finder) {
        // Leave the finder before it deletes its children.
        hide();
        setParent(nullptr, Qt::Dialog);
    }
}

// shownRow_ of -1 marks the side as empty for markClick and computeCRCValues. Zeroed dates keep
// its arrows hidden.
void TfrmDupCompare::clearSide(Side side) {
    Half& h = half[side];
    h.box->setTitle(QString());
    for (QLabel* l : {h.lblFolder, h.lblSize, h.lblType, h.lblCreate, h.lblModify, h.lblAccess,
                      h.lblAttributes, h.lblCRC})
        l->clear();
    h.icon->clear();
    h.profile->clear();
    h.dates = {};
    h.shown.reset();
    h.checksum.reset();
    shownRow_[side] = -1;
}

// k is a position in the copied row list, not a store row.
void TfrmDupCompare::fillSide(Side side, int k) {
    Half& h = half[side];
    h.lblCRC->clear();
    h.checksum.reset();
    if (k < 0 || k >= rowCount()) {
        // Beyond the list (the finder's last row was selected): an empty side.
        clearSide(side);
        return;
    }
    const uint32_t row = rows_[static_cast<size_t>(k)];
    const std::string path = store_->path(row);
    FileFacts facts;
    if (!ReadFileFacts(path, facts)) return; // gone: the side keeps what it showed
    shownRow_[side] = k;

    h.icon->setPixmap(LoadFileIcon(path, facts.attributes & faDirectory).pixmap(32, 32));
    QStringList profile;
    VersionProfile(path, profile, false);
    // A placeholder line keeps the list from looking blank. adjustHeight hides both lists when
    // neither holds more than this one line.
    if (profile.isEmpty()) profile << kNoProfile;
    h.profile->clear();
    h.profile->addItems(profile);

    // Shown keeps the raw values HighlightDifferences compares, separate from the label texts.
    Shown shown;
    shown.folder = store_->folder(row);
    shown.name = std::string(store_->name(row));
    shown.size = facts.size;
    shown.type = store_->typeName(row);
    shown.created = ShownSecond(facts.created);
    shown.modified = ShownSecond(facts.modified);
    // Access is compared by day. A missing access date becomes INT64_MIN, so two missing dates
    // count as equal.
    shown.accessDay = facts.accessed == kNoDate ? INT64_MIN : DayNumber(facts.accessed);
    shown.attributes = facts.attributes;

    h.lblFolder->setText(DisplayPath(shown.folder));
    h.box->setTitle(DisplayPath(shown.name));
    h.lblType->setText(shown.type);
    h.lblSize->setText(FormatThousands(facts.size) + " bytes");

    h.lblAccess->setText(DateWithAge(facts.accessed));
    h.lblCreate->setText(DateTimeWithAge(facts.created));
    h.lblModify->setText(DateTimeWithAge(facts.modified));
    // dates feed the arrows. A missing access date is stored as 0, so its arrow stays hidden
    // because only values above 0 are compared.
    h.dates[CreationRow] = facts.created;
    h.dates[ModifyRow] = facts.modified;
    h.dates[AccessRow] = facts.accessed == kNoDate ? 0.0 : std::round(facts.accessed);

    h.lblAttributes->setText(AttributeWords(facts.attributes));
    h.shown = std::move(shown);
}

void TfrmDupCompare::computeCRCValues() {
    WaitCursor wait;
    // One pass over both files gives both checksums and the byte comparison:
    // equal checksums alone do not make equal files.
    const PairChecksums sums = ChecksumPair(pathOf(Left), pathOf(Right));
    // Identical requires both sides filled, equal sizes, equal checksums and the byte-for-byte
    // verdict from the same pass.
    const bool identical =
        shownRow_[Left] >= 0 && shownRow_[Right] >= 0 && half[Left].shown && half[Right].shown &&
        half[Left].shown->size == half[Right].shown->size && sums.first == sums.second && sums.same;
    const QString suffix = identical ? " file contents are identical" : " file contents differ";
    for (const auto& [side, sum] : {std::pair{Left, sums.first}, std::pair{Right, sums.second}}) {
        half[side].checksum = sum;
        // Upper-case hex right-aligned in 8 characters; for example, 0x1a2b shows as "    1A2B".
        half[side].lblCRC->setText(QString::number(sum, 16).toUpper().rightJustified(8, ' ') +
                                   suffix);
    }
}

void TfrmDupCompare::btCRCClick() {
    computeCRCValues();
    HighlightDifferences();
}

// Recomputes everything from the two Halves: height, non-delete notes, an automatic checksum, row
// colours, date arrows and profile-line colours. Callers run it after any change to what is shown.
void TfrmDupCompare::HighlightDifferences() {
    adjustHeight();

    for (int s = 0; s < 2; ++s) {
        Half& h = half[static_cast<size_t>(s)];
        const std::string path = pathOf(Side(s));
        if (!path.empty() && ProtectedFolderList::Instance().IsProtectedFolder(path, true)) {
            h.lblNonDelete->setText(kNonDelete);
            setBackground(h.lblNonDelete, BehindText(kYellow, palette()));
        } else {
            h.lblNonDelete->clear();
            setNormalBackground(h.lblNonDelete);
        }
    }

    // Showing a pair clears its checksums; once worked out they stand until the next one.
    const bool sameSize =
        sameOnBothSides([](const Shown& a, const Shown& b) { return a.size == b.size; });
    // Computed automatically only when the box is ticked, the sizes match and the left side has no
    // checksum yet, so repeated calls for one pair read the files once.
    if (cbAutoCRC->isChecked() && sameSize && !half[Left].checksum) computeCRCValues();

    // label points to a Half member, so one lambda colours the same row on both sides.
    const auto colourRow = [this](QLabel* Half::*label, bool same) {
        for (QLabel* shown : {half[Left].*label, half[Right].*label}) {
            if (same)
                setNormalBackground(shown);
            else
                setBackground(shown, differenceColour(this));
        }
    };
    colourRow(&Half::lblSize, sameSize);
    colourRow(&Half::lblType, sameOnBothSides([](const Shown& a, const Shown& b) {
                  return CompareTypeDescriptions(a.type, b.type) == 0;
              }));
    colourRow(&Half::lblCreate,
              sameOnBothSides([](const Shown& a, const Shown& b) { return a.created == b.created; }));
    colourRow(&Half::lblModify, sameOnBothSides([](const Shown& a, const Shown& b) {
                  return a.modified == b.modified;
              }));
    colourRow(&Half::lblAccess, sameOnBothSides([](const Shown& a, const Shown& b) {
                  return a.accessDay == b.accessDay;
              }));
    colourRow(&Half::lblAttributes, sameOnBothSides([](const Shown& a, const Shown& b) {
                  return a.attributes == b.attributes;
              }));
    // Compared as optionals: both absent counts as the same, one absent as different.
    colourRow(&Half::lblCRC, half[Left].checksum == half[Right].checksum);

    for (size_t i = 0; i < 3; ++i) {
        const double a = half[Left].dates[i];
        const double b = half[Right].dates[i];
        Arrow state = Arrow::Hidden;
        // The arrow points to the larger value, the later date. For example, 45000.5 on the left
        // and 45000.2 on the right gives Left. A value of 0 or below on either side hides the
        // arrow.
        if (a > 0 && b > 0) state = a > b ? Arrow::Left : (b > a ? Arrow::Right : Arrow::Equal);
        arrowState_[i] = state;
        arrows[i]->setVisible(state != Arrow::Hidden);
        if (state != Arrow::Hidden) arrows[i]->setPixmap(arrowPicture(state, palette()));
    }
    placeArrows();

    // Profile lines that differ from the other side's line at the same place.
    QListWidget* left = half[Left].profile;
    QListWidget* right = half[Right].profile;
    // Lines are coloured only when both lists hold more than one line, so a lone placeholder on
    // one side does not flag every line on the other. Lines are matched by position, and a line
    // past the end of the other list always differs.
    const bool compare = left->count() > 1 && right->count() > 1;
    for (QListWidget* list : {left, right}) {
        QListWidget* other = list == left ? right : left;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            const bool differs =
                compare && (i >= other->count() || other->item(i)->text() != item->text());
            item->setBackground(differs ? QBrush(differenceColour(this)) : QBrush());
        }
    }
}

void TfrmDupCompare::placeArrows() {
    // Between the two boxes, level with the left side's date rows.
    const QLabel* rows[3] = {half[Left].lblCreate, half[Left].lblModify, half[Left].lblAccess};
    const QWidget* box = half[Left].box;
    // 4 pixels right of the left box, inside the 32-pixel gap left between the halves.
    const int x = box->mapTo(this, QPoint(box->width(), 0)).x() + 4;
    for (size_t i = 0; i < 3; ++i) {
        const QPoint centre = rows[i]->mapTo(this, QPoint(0, rows[i]->height() / 2));
        arrows[i]->move(x, centre.y() - arrows[i]->height() / 2);
    }
}

void TfrmDupCompare::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only palette changes matter here; other change events pass through to QDialog alone.
    if (event->type() != QEvent::PaletteChange) return;
    // The colours set one by one follow the new palette.
    for (Half& h : half)
        for (QLabel* l : {h.lblSize, h.lblType, h.lblCreate, h.lblModify, h.lblAccess,
                          h.lblAttributes, h.lblCRC, h.lblNonDelete})
            setNormalBackground(l);
    // Re-highlights only when something is shown; otherwise the normal colours just set stand.
    if (half[Left].shown || half[Right].shown) HighlightDifferences();
}

void TfrmDupCompare::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize moves the boxes, so the arrows are placed again.
    placeArrows();
}

// True when the label paints its own background in the current difference colour.
bool TfrmDupCompare::isHighlighted(const QWidget* label) {
    return label->autoFillBackground() &&
           label->palette().color(QPalette::Window) == differenceColour(label);
}

// Shows the profile lists only when one holds more than the placeholder line. When visible, the
// window is resized to the layout's preferred height with its bottom edge kept in place. A top
// above the screen's free area is moved 20 pixels below it. A bottom that then overflows gets the
// window centred vertically.
void TfrmDupCompare::adjustHeight() {
    const bool lists = half[Left].profile->count() > 1 || half[Right].profile->count() > 1;
    for (Half& h : half) h.profile->setVisible(lists);
    if (!isVisible()) return;
    layout()->activate();
    const int bottom = frameGeometry().bottom();
    const int wanted = layout()->sizeHint().height();
    resize(width(), wanted);
    QRect frame = frameGeometry();
    frame.moveBottom(bottom);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (frame.top() < area.top()) frame.moveTop(area.top() + 20);
        if (frame.bottom() > area.bottom())
            frame.moveTop(area.top() + (area.height() - frame.height()) / 2);
    }
    move(frame.topLeft());
}

// k is the pair's left row. The result is false at or beyond the last row and when there is no
// match key. With groups (a search by contents), equal group numbers decide; otherwise the key
// made from the finder's match mode compares the two store rows.
bool TfrmDupCompare::qPairMatches(int k) const {
    // The neighbours match exactly when the finder's grouping would put them
    // in one group.
    if (k < 0 || k + 1 >= rowCount() || !matchKey_) return false;
    if (!groups_.empty())
        return groups_[static_cast<size_t>(k)] == groups_[static_cast<size_t>(k) + 1];
    return matchKey_->same(rows_[static_cast<size_t>(k)], rows_[static_cast<size_t>(k) + 1]);
}

void TfrmDupCompare::afterMove() {
    fillSide(Left, r_);
    fillSide(Right, r_ + 1);
    HighlightDifferences();
    // Moves the finder's selection to the left row; skipped once the finder has closed.
    if (owner_) owner_->resultGrid()->selectRow(r_);
}

// With 6 rows the last pair starts at 4. From r_ 1, with pairs 2 and 3 not matching, r_ goes to 2,
// 3, then 4 and stops there whether or not that pair matches. With fewer than 2 rows lastPair is
// negative and nothing happens.
void TfrmDupCompare::btNextClick() {
    // Steps to the next neighbouring pair that matches, never past the last pair.
    const int lastPair = rowCount() - 2;
    if (r_ >= lastPair) return;
    do ++r_;
    while (!qPairMatches(r_) && r_ < lastPair);
    afterMove();
}

void TfrmDupCompare::btPrevClick() {
    // Mirrors btNextClick: stops at 0 even when pair 0 does not match.
    if (r_ <= 0) return;
    do --r_;
    while (!qPairMatches(r_) && r_ > 0);
    afterMove();
}

void TfrmDupCompare::markClick(Side side) {
    // The right side is r_ + 1, so it marks the next grid row. A side left empty is refused.
    if (owner_ && shownRow_[side] >= 0) owner_->resultGrid()->MarkThisFile(r_ + side);
}

void TfrmDupCompare::openClick(Side side) {
    const std::string path = pathOf(side);
    if (path.empty()) return;
    // An empty side has no path, so nothing is opened.
    if (!OpenPathWithDesktop(path)) ShowErrorMessage("Couldn't open " + DisplayPath(path));
}

void TfrmDupCompare::viewClick(Side side) {
    const std::string path = pathOf(side);
    if (!path.empty()) ShowViewer(this, path);
}

void TfrmDupCompare::browseClick(Side side) {
    const std::optional<Shown>& shown = half[side].shown;
    // Does nothing without a shown file or a folder browser; the buttons are hidden in that second
    // case anyway.
    if (!shown || !FinderHooks::browse) return;
    FinderHooks::browse(this, shown->folder, shown->name, "*.*");
}

// True paints the dialog and every label, group box and list white with black text for printing.
// False resets them to the button face. Buttons and the check box keep the palette either way.
void TfrmDupCompare::setBackgrounds(bool white) {
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    if (white) {
        // Paper: black on white whatever the window's palette.
        setBackground(this, Qt::white, Qt::black);
        for (QWidget* w : widgets)
            if (qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) ||
                qobject_cast<QListWidget*>(w))
                setBackground(w, Qt::white, Qt::black);
    } else {
        setPalette(QPalette());
        setAutoFillBackground(false);
        for (QWidget* w : widgets)
            if (qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) ||
                qobject_cast<QListWidget*>(w))
                setNormalBackground(w);
    }
}

void TfrmDupCompare::btPrintClick() {
    QPrinter printer;
    if (!ChoosePrinter(printer, this)) return;
    // The window is whitened, grabbed as one picture, scaled to the page keeping its aspect ratio,
    // and then restored. HighlightDifferences puts back the difference colours that the reset
    // removed.
    setBackgrounds(true);
    const QPixmap image = grab();
    {
        WaitCursor wait;
        QPainter painter;
        if (painter.begin(&printer)) {
            const QRect page = painter.viewport();
            const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
            painter.drawPixmap(QRect(QPoint(0, 0), size), image);
            painter.end();
        } else {
            ShowErrorMessage("Error printing report ... quitting");
        }
    }
    setBackgrounds(false);
    HighlightDifferences();
}

void TfrmDupCompare::keyReleaseEvent(QKeyEvent* event) {
    // PgDn and PgUp step pairs on key release; other keys go to QDialog.
    if (event->key() == Qt::Key_PageDown) {
        GuardedCall([this] { btNextClick(); });
        return;
    }
    if (event->key() == Qt::Key_PageUp) {
        GuardedCall([this] { btPrevClick(); });
        return;
    }
    QDialog::keyReleaseEvent(event);
}

namespace {
// Made when first asked for; lives until the program ends.
TfrmDupCompare*& theCompareWindow() {
    static TfrmDupCompare* window = nullptr;
    return window;
}
} // namespace

TfrmDupCompare& DupCompareWindow() {
    TfrmDupCompare*& window = theCompareWindow();
    // Created without a parent. showFor reparents it to a finder, and finderClosing releases it
    // before that finder deletes its children.
    if (!window) window = new TfrmDupCompare;
    return *window;
}

void DupCompareFinderClosing(TfrmDup* finder) {
    // Nothing to do if the window was never created.
    if (TfrmDupCompare* window = theCompareWindow()) window->finderClosing(finder);
}

} // namespace quillon
