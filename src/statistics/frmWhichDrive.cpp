/*
 * Runs a three-step wizard in one fixed-size dialog whose pages sit in a stacked widget: pick
 * drives, then choose all files or an include or exclude rule, then pick the file types for that
 * rule. On the first show, FormShow fills the drive list, loads the stored Exclude list and opens
 * step one. Next on step two either accepts at once for all files or loads the stored list that
 * matches the rule. OK records the rule in typeChoice_ and accepts, after which the caller reads
 * the chosen rows from the two lists.
 */
#include "statistics/frmWhichDrive.h"
#include "platform/drives.h"
#include "scan/scancontrol.h"
#include "shell/handlers.h"
#include "shell/widgets.h"
#include "statistics/frmStatList.h"
#include "statistics/widgets.h"
#include "shell/placements.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillon {

namespace {

// Builds a bold heading whose point size is 1.3 times the parent font's, so a 10 pt font becomes
// 13 pt.
QLabel* makeHeading(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

// Every pick list is multi-select and declares uniform row heights, which lets the view skip
// measuring each row.
QListWidget* makePickList(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // A click picks or drops a row, so several rows are chosen without keys.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setToolTip("Right click to select/deselect all");
    list->setUniformItemSizes(true);
    return list;
}

// Walks every item and counts the selected ones; an empty list gives 0.
int SelectedCount(const QListWidget* list) {
    int n = 0;
    for (int i = 0; i < list->count(); ++i) n += list->item(i)->isSelected() ? 1 : 0;
    return n;
}

// Returns the text of each selected row in list order, not in the order the rows were clicked.
QStringList SelectedRows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.append(list->item(i)->text());
    return rows;
}

} // namespace

// Builds all three pages up front, and later only the stacked widget's current index changes, so
// every widget lives as long as the dialog.
TfrmWhichDrive::TfrmWhichDrive(QWidget* parent) : QDialog(parent) {
    setObjectName("frmWhichDrive");
    setWindowTitle("Which drives and file types?");
    // Gives a fixed-size frame with only a title and a close button, and no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    steps = new QStackedWidget(this);
    steps->setObjectName("steps");
    steps->setFrameShape(QFrame::Panel);
    steps->setFrameShadow(QFrame::Raised);

    // Step 1: drives.
    Panel1 = new QWidget;
    Panel1->setObjectName("Panel1");
    lbDrives = makeHeading("lbDrives", "Which drives?", Panel1);
    pckDrive = makePickList("pckDrive", Panel1);
    pckDrive->setAccessibleName("Which drives?");
    btNext1 = MakeButton("btNext1", "&Next >>", nullptr, Panel1);
    btCancel1 = MakeButton("btCancel1", "Cancel", nullptr, Panel1);
    auto* row1 = new QHBoxLayout;
    row1->addStretch();
    row1->addWidget(btCancel1);
    row1->addWidget(btNext1);
    // The finders' setting: dot-folders (~/.cache) hold much of a home's use.
    cbHidden = new QCheckBox("Search hidden folders", Panel1);
    cbHidden->setObjectName("cbHidden");
    auto* l1 = new QVBoxLayout(Panel1);
    l1->addWidget(lbDrives);
    // Stretch 1 gives the drive list all the spare height, which keeps the checkbox and buttons at
    // the bottom.
    l1->addWidget(pckDrive, 1);
    l1->addWidget(cbHidden);
    l1->addLayout(row1);

    // Step 2: which files.
    Panel2 = new QWidget;
    Panel2->setObjectName("Panel2");
    lbTypes = makeHeading("lbTypes", "Which file types?", Panel2);
    rbAll = new QRadioButton("&All files", Panel2);
    rbAll->setObjectName("rbAll");
    // All files starts checked, matching typeChoice_'s default.
    rbAll->setChecked(true);
    rbInclude = new QRadioButton("&Selected file types only", Panel2);
    rbInclude->setObjectName("rbInclude");
    rbExclude = new QRadioButton("All files &except selected file types", Panel2);
    rbExclude->setObjectName("rbExclude");
    btNext2 = MakeButton("btNext2", "&Next >>", nullptr, Panel2);
    btPrior2 = MakeButton("btPrior2", "<< &Previous", nullptr, Panel2);
    auto* row2 = new QHBoxLayout;
    row2->addStretch();
    row2->addWidget(btPrior2);
    row2->addWidget(btNext2);
    auto* l2 = new QVBoxLayout(Panel2);
    l2->addWidget(lbTypes);
    l2->addSpacing(8);
    l2->addWidget(rbAll);
    l2->addWidget(rbInclude);
    l2->addWidget(rbExclude);
    l2->addStretch();
    l2->addLayout(row2);

    // Step 3: which types.
    Panel3 = new QWidget;
    Panel3->setObjectName("Panel3");
    // Starts empty; btNext2Click sets it to the rule chosen on step two.
    lblSelect = makeHeading("lblSelect", QString(), Panel3);
    lblOf = new QLabel(Panel3);
    lblOf->setObjectName("lblOf");
    PickList1 = makePickList("PickList1", Panel3);
    PickList1->setAccessibleName("File types");
    btEdit = MakeButton("btEdit", "&Add/Delete", nullptr, Panel3);
    btEdit->setToolTip("Add, delete file types");
    btPrior3 = MakeButton("btPrior3", "<< &Previous", nullptr, Panel3);
    btOK = MakeButton("btOK", "OK", nullptr, Panel3);
    // OK starts disabled; PickList1Click enables it once at least one drive and one type are both
    // selected.
    btOK->setEnabled(false);
    auto* head3 = new QHBoxLayout;
    head3->addWidget(lblSelect);
    head3->addStretch();
    head3->addWidget(lblOf);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(btEdit);
    row3->addStretch();
    row3->addWidget(btPrior3);
    row3->addWidget(btOK);
    auto* l3 = new QVBoxLayout(Panel3);
    l3->addLayout(head3);
    l3->addWidget(PickList1, 1);
    l3->addLayout(row3);

    // The order of these pages sets the indexes showStep uses: 0 is drives, 1 is the file rule and
    // 2 is the types.
    steps->addWidget(Panel1);
    steps->addWidget(Panel2);
    steps->addWidget(Panel3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(steps);
    // Sets the size to at least 400 by 330, or larger if the layout needs it: a 380 by 350 hint
    // becomes 400 by 350. setFixedSize then blocks resizing.
    setFixedSize(QSize(400, 330).expandedTo(sizeHint()));

    AddSelectMenu(pckDrive);
    AddSelectMenu(PickList1);
    connect(pckDrive, &QListWidget::itemSelectionChanged, this, [this] { pckDriveClick(); });
    // The hidden-folders setting is written on each toggle, not on OK, so Cancel does not undo it.
    connect(cbHidden, &QCheckBox::toggled, this, [](bool on) {
        GuardedCall([on] { SetSearchHiddenFolders(on); });
    });
    // Each change to the type selection refreshes the k/N counter and the state of OK.
    connect(PickList1, &QListWidget::itemSelectionChanged, this, [this] { PickList1Click(); });
    OnClick(btNext1, this, &TfrmWhichDrive::btNext1Click);
    connect(btCancel1, &QPushButton::clicked, this, &QDialog::reject);
    OnClick(btNext2, this, &TfrmWhichDrive::btNext2Click);
    OnClick(btPrior2, this, &TfrmWhichDrive::btPrior2Click);
    OnClick(btPrior3, this, &TfrmWhichDrive::btPrior3Click);
    OnClick(btEdit, this, &TfrmWhichDrive::btEditClick);
    OnClick(btOK, this, &TfrmWhichDrive::btOKClick);

    // Centred after setFixedSize, so the final size is used.
    CentreOnScreen(this);
}

// FormShow runs only on the first show, so hiding and re-showing the same dialog keeps the user's
// picks.
void TfrmWhichDrive::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Resets the wizard to step one, with the current drive preselected, the stored Exclude list
// loaded and the rule set to all files.
void TfrmWhichDrive::FormShow() {
    {
        // Signals are blocked so that clearing and filling the list does not call pckDriveClick
        // once per row; the explicit call at the end does it once.
        const QSignalBlocker block(pckDrive);
        pckDrive->clear();
        const char current = DriveTable::CurrentLetter();
        for (const Drive& drive : DriveTable::All()) {
            // Floppy drives are never offered.
            if (drive.letter == 'A' || drive.letter == 'B') continue;
            auto* item = new QListWidgetItem(DriveRowText(drive), pckDrive);
            // Only the current drive starts selected. If that drive is A or B, or is absent from
            // the table, nothing is selected and Next stays disabled.
            item->setSelected(drive.letter == current);
        }
    }
    cbHidden->setChecked(SearchHiddenFolders());
    // "All files" is the choice at this moment; its list is the Exclude list.
    loadTypes(StatListSection::Exclude);
    typeChoice_ = TypeChoice::AllFiles;
    showStep(0);
    pckDriveClick();
}

// step must be 0, 1 or 2. Only that page's forward button becomes the default, so Enter on step
// three presses OK and not a hidden Next button.
void TfrmWhichDrive::showStep(int step) {
    steps->setCurrentIndex(step);
    QPushButton* defaults[] = {btNext1, btNext2, btOK};
    for (int i = 0; i < 3; ++i) defaults[i]->setDefault(i == step);
}

// Refills the type list from the stored section with signals blocked, so PickList1Click does not
// run. OK is therefore disabled and the counter reset by hand; a stored list of 12 shows 0/12.
void TfrmWhichDrive::loadTypes(StatListSection section) {
    {
        const QSignalBlocker block(PickList1);
        PickList1->clear();
        PickList1->addItems(ReadStatFilesFromDisk(section));
    }
    btOK->setEnabled(false);
    lblOf->setText("0/" + QString::number(PickList1->count()));
}

// All files also maps to Exclude, which is the list FormShow loads for that choice.
StatListSection TfrmWhichDrive::chosenSection() const {
    return rbInclude->isChecked() ? StatListSection::Include : StatListSection::Exclude;
}

// Next on step one needs at least one drive selected.
void TfrmWhichDrive::pckDriveClick() { btNext1->setEnabled(SelectedCount(pckDrive) > 0); }

// OK needs at least one drive and one type. The counter shows picks out of rows, so 3 picks among
// 12 rows gives 3/12.
void TfrmWhichDrive::PickList1Click() {
    const int k = SelectedCount(PickList1);
    btOK->setEnabled(SelectedCount(pckDrive) > 0 && k > 0);
    lblOf->setText(QString::number(k) + "/" + QString::number(PickList1->count()));
}

void TfrmWhichDrive::btNext1Click() { showStep(1); }
void TfrmWhichDrive::btPrior2Click() { showStep(0); }
void TfrmWhichDrive::btPrior3Click() { showStep(1); }

// OK is disabled on every path; for the include and exclude rules, loadTypes then refills the list
// and drops any earlier picks.
void TfrmWhichDrive::btNext2Click() {
    btOK->setEnabled(false);
    // All files finishes the wizard here, without showing step three.
    if (rbAll->isChecked()) {
        typeChoice_ = TypeChoice::AllFiles;
        accept();
        return;
    }
    lblSelect->setText(rbInclude->isChecked() ? "Selected file types only"
                                              : "All file types except ...");
    loadTypes(chosenSection());
    showStep(2);
}

void TfrmWhichDrive::btEditClick() {
    {
        // Opens the editor modally on the stored list of the current rule. The editor is scoped so
        // it is destroyed before the reload, which also disables OK until types are picked again.
        TfrmStatList editor(chosenSection(), this);
        editor.exec();
    }
    // Whatever the editor did, the list on screen is the stored one; earlier
    // picks are gone with the reload.
    loadTypes(chosenSection());
}

// Reads the rule from the radio buttons again; the AllFiles branch covers the case where neither
// include nor exclude is checked.
void TfrmWhichDrive::btOKClick() {
    typeChoice_ = rbInclude->isChecked()   ? TypeChoice::IncludeTypes
                  : rbExclude->isChecked() ? TypeChoice::ExcludeTypes
                                           : TypeChoice::AllFiles;
    accept();
}

QStringList TfrmWhichDrive::selectedDrives() const { return SelectedRows(pckDrive); }

QStringList TfrmWhichDrive::selectedTypes() const { return SelectedRows(PickList1); }

} // namespace quillon
