#pragma once
// What every finder window shares around its search: the drive list, the
// standard buttons (Close, Abort, Mark, Clean?, Options, Browse, Details), the
// status line and the search control over them; while it searches the
// criteria, Close and Esc do nothing, the result buttons are away and no
// hints pop up over it, and Enter in its list never presses the default
// button (a new search would throw the list and its marks away). A window
// with a list of files (ResultGrid) gets its marks, Mark, Details, Print and
// the hand-over of the marked files to the removal window here too.
#include "platform/resolver.h"
#include "shell/sizetext.h"
#include "shell/widgets.h"
#include <QDialog>
#include <QString>
#include <initializer_list>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLayout;
class QListWidget;
class QPushButton;

namespace quillon {

class ResultGrid;
class ScanControl;

// Where the finders' standard parts differ.
struct FinderParts {
    const char* statusName = "pnlSel"; // the status line's object name
    const char* deleteHint = "Clean up marked files";
    const char* browseHint = "Browse this file and folder";
    bool fileButtons = true;     // Mark and Details: the window lists files
    bool shortDriveList = false; // a few drives show at once, more scroll
};

class FinderWindow : public QDialog {
    Q_OBJECT
public:
    // A window of its own, with the system menu, Maximize and Close.
    explicit FinderWindow(QWidget* parent = nullptr);

    bool searching() const { return searching_; }

    // How the window shows sizes, as its opener hands it the setting (bytes
    // until told); later changes of the setting reach it by themselves. A
    // window with lists of its own passes it on to them.
    virtual void setSizeUnits(SizeUnits units);
    SizeUnits sizeUnits() const { return sizeUnits_; }
    ScanControl* scanControl() const { return scanControl_; }

    // Once, when the window first shows.
    virtual void FormShow() = 0;
    virtual QString printTitle() const = 0;

    // The standard buttons.
    void btAbortClick();
    // A list of files: mark the selected file and go to the next; its details;
    // the marked files to the removal window (the window closes when an
    // action ran).
    void btMarkClick();
    void btDetailsClick();
    void btDeleteClick();

protected:
    // "&Start", the window's default button.
    static QPushButton* makeStartButton(const char* name, const char* hint);
    // The drive list, the standard buttons and the status line (placed by the
    // window: the buttons with buttonRow, the status line with stackParts),
    // and the search control. `starts` start a search and are enabled while
    // a drive is checked; Start of the search control is the first.
    void makeParts(std::initializer_list<QPushButton*> starts, const FinderParts& parts = {});
    // The drive list filled, the current drive checked.
    void fillDriveList();
    // The criteria over the buttons, in a frameless panel.
    QFrame* makeTopPanel(const char* name, QLayout* criteria, QLayout* buttons);
    // Buttons side by side, three pixels apart, the room left after them.
    static QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);
    // Controls the user may not change while a search runs.
    void addCriteria(std::initializer_list<QWidget*> widgets);
    // Buttons for a listing besides the standard ones: away while a search runs.
    void addResultButtons(std::initializer_list<QPushButton*> buttons);
    // The window lists files in `grid`: marks, Mark, Details, Clean? (the
    // marked files handed to `removal` under `removalCategory`), Options,
    // Print, the top panel's items, Enter, and column widths that follow the
    // window's. `removal` is the removal window's opener (RunRemovalWindow:
    // the finders link removal, this folder does not); true when it ran.
    // `kept`: beside the files, the copy of each one's group that stays, for
    // lists of equal contents (empty otherwise).
    using RemovalOpener = bool (*)(QWidget* owner, const std::vector<SeenFile>& files,
                                   const QString& category, SizeUnits units,
                                   const std::vector<std::optional<SeenFile>>& kept);
    void useResultGrid(ResultGrid* grid, QWidget* topPanel, RemovalOpener removal,
                       const QString& removalCategory);

    // Before the first search: no Abort, no result buttons, no status.
    void resetParts();
    // Abort shows, the criteria and the result buttons go, and back.
    void setSearching(bool on);
    // After a search that listed something: the result buttons, Browse only
    // with a folder browser, Clean? waiting for a mark.
    void showResultButtons();
    // Clean? with marks; the totals of the marks on the status line.
    void updateMarkState();
    // Every start button while a drive is checked.
    void updateStartButtons();
    // The checked drives' letters for a print title, each followed by a
    // space: "C D ".
    QString checkedDrivesText() const;
    // The smallest size keeps the whole top panel and as much again for the
    // list, within the screen.
    void fitMinimumToPanel(QWidget* panel);
    // Asked before the marked files go to the removal window.
    virtual bool confirmRemoval() { return true; }
    // Beside the marked files handed over: the copy of each one's group that
    // stays, when the list holds equal contents; empty otherwise.
    virtual std::vector<std::optional<SeenFile>> keptCopies(const std::vector<SeenFile>& marked) const {
        (void)marked;
        return {};
    }

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The list whose Enter key is kept from the window's default button.
    void guardListKeys(QWidget* list);
    // The window's three stacked parts: the criteria on top, the list taking
    // what height is left, the status line.
    void stackParts(QWidget* top, QWidget* list, QWidget* status);
    // "Shrink top panel" folds the panel away; "Restore top panel" gives it
    // back the height it had. Each item is enabled while it can act.
    void connectTopPanel(QWidget* panel, QAction* shrink, QAction* restore);

    // Held for the length of a search: no hints over the window.
    class HintsOff {
    public:
        explicit HintsOff(FinderWindow* window);
        ~HintsOff();
        HintsOff(const HintsOff&) = delete;
        HintsOff& operator=(const HintsOff&) = delete;

    private:
        FinderWindow* window_;
    };

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    bool searching_ = false;

    QListWidget* pckDrive = nullptr;
    QPushButton* btClose = nullptr;
    QPushButton* btAbort = nullptr;
    QPushButton* btMark = nullptr; // lists of files only
    QPushButton* btDelete = nullptr;
    QPushButton* btOptions = nullptr;
    QPushButton* btBrowse = nullptr;
    QPushButton* btDetails = nullptr; // lists of files only
    QLabel* statusLine = nullptr;
    ScanControl* scanControl_ = nullptr;

private:
    std::vector<QPushButton*> resultButtons() const;

    QWidget* list_ = nullptr;
    ResultGrid* files_ = nullptr;
    QString removalCategory_;
    RemovalOpener removal_ = nullptr;
    std::vector<QPushButton*> starts_;
    std::vector<QWidget*> criteria_;
    std::vector<QPushButton*> extraResults_;
    bool shown_ = false;
    SizeUnits sizeUnits_ = SizeUnits::Bytes;
    QString totalsShown_; // the marks' totals as last put on the status line
};

// The file-hog layout of a list of files: size first, the whole path.
void UseFileHogColumns(ResultGrid* grid);

// A finder's pattern box: "*.*" first, then every registered type's pattern,
// "*.*" chosen; no change is signalled.
void FillPatternBox(QComboBox* box);
// The text beside it: "All files", or the type name of the pattern's extension.
QString PatternBoxLabel(const QString& pattern);

} // namespace quillon
