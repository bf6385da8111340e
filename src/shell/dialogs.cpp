/*
 * Supplies the Qt dialog backend and the helpers that every message, question and chooser goes
 * through. Callers use Dialogs(), which returns an installed backend if one is set and otherwise a
 * single function-local QtDialogs. The Show and Confirm helpers build on its message and question
 * calls. QtDialogs builds its boxes with MakeMessageBox, which maps the program's kinds and
 * buttons onto QMessageBox icons, titles and standard buttons, and widens each box to fit its
 * title bar. Every dialog is parented on whatever window is active at the time of the call.
 */
#include "shell/dialogs.h"
#include "platform/paths.h"
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace quillon {

namespace {

QMessageBox::StandardButton toStandard(DialogButton b) {
    switch (b) {
    case DialogButton::Ok: return QMessageBox::Ok;
    case DialogButton::Cancel: return QMessageBox::Cancel;
    case DialogButton::Yes: return QMessageBox::Yes;
    case DialogButton::No: return QMessageBox::No;
    case DialogButton::YesToAll: return QMessageBox::YesToAll;
    case DialogButton::NoToAll: return QMessageBox::NoToAll;
    case DialogButton::Abort: return QMessageBox::Abort;
    case DialogButton::Retry: return QMessageBox::Retry;
    case DialogButton::Ignore: return QMessageBox::Ignore;
    }
    // Reached only for a value outside the enumeration; such a value shows as OK.
    return QMessageBox::Ok;
}

QMessageBox::Icon toIcon(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Info: return QMessageBox::Information;
    case MessageKind::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString titleFor(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error: return QStringLiteral("Error");
    case MessageKind::Warning: return QStringLiteral("Warning");
    case MessageKind::Info: return QStringLiteral("Information");
    case MessageKind::Question: return QStringLiteral("Confirm");
    }
    return {};
}

class QtDialogs : public DialogBackend {
public:
    void message(MessageKind kind, const QString& text) override {
        // The box lives only until the end of this statement, so it is destroyed as soon as exec
        // returns.
        MakeMessageBox(kind, text, {DialogButton::Ok}, DialogButton::Ok,
                       QApplication::activeWindow())
            ->exec();
    }

    DialogButton question(MessageKind kind, const QString& text,
                          const std::vector<DialogButton>& buttons,
                          DialogButton defaultButton) override {
        const std::unique_ptr<QMessageBox> box =
            MakeMessageBox(kind, text, buttons, defaultButton, QApplication::activeWindow());
        // exec returns the pressed standard button's value, which is matched back to the caller's
        // buttons in the order they were given.
        const int pressed = box->exec();
        for (DialogButton b : buttons)
            if (pressed == toStandard(b)) return b;
        // A result that matches none of the listed buttons yields the last one, or Cancel when the
        // list is empty.
        return buttons.empty() ? DialogButton::Cancel : buttons.back();
    }

    std::optional<std::string> chooseFolder(const QString& title,
                                            const std::string& start) override {
        const QString chosen = QFileDialog::getExistingDirectory(
            QApplication::activeWindow(), title, DisplayPath(start),
            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        // An empty answer means the chooser was cancelled.
        if (chosen.isEmpty()) return std::nullopt;
        return PathFromQt(chosen);
    }
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& initial) override {
        bool ok = false;
        const QString answer = QInputDialog::getText(QApplication::activeWindow(), caption,
                                                     prompt, QLineEdit::Normal, initial, &ok);
        // ok is false when the user cancels; an accepted empty text is still returned.
        if (!ok) return std::nullopt;
        return answer;
    }
    std::optional<std::string> chooseSaveFile(const QString& title, const std::string& suggested,
                                              const QString& filter) override {
        QFileDialog dialog(QApplication::activeWindow(), title, DisplayPath(suggested), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontResolveSymlinks);
        // Cancelling, or accepting with nothing selected, gives nullopt; otherwise only the first
        // selected file is used.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return PathFromQt(dialog.selectedFiles().front());
    }
    std::optional<std::string> chooseOpenFile(const QString& title,
                                              const QString& filter) override {
        // No start folder is given, so the chooser opens wherever QFileDialog places it for an
        // empty folder.
        QFileDialog dialog(QApplication::activeWindow(), title, QString(), filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontResolveSymlinks);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return PathFromQt(dialog.selectedFiles().front());
    }
};

// Null until SetDialogBackend installs a backend; this pointer does not own it.
DialogBackend* g_backend = nullptr;

} // namespace

int TitleBarWidth(const QString& title, const QFont& font) {
    // Title bars draw their text in a bold face, beside the window's icon and
    // its three buttons, each a square about the height of a line.
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Each title bar button is a square one line high plus 8 pixels. The width is the text, plus
    // four such squares, plus two line heights of margin. Example: a line height of 16 and a title
    // 60 pixels wide give 60 + 4 × 24 + 2 × 16 = 188.
    const int square = metrics.height() + 8;
    return metrics.horizontalAdvance(title) + 4 * square + 2 * metrics.height();
}

std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& text,
                                            const std::vector<DialogButton>& buttons,
                                            DialogButton defaultButton, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(toIcon(kind), titleFor(kind), text,
                                             QMessageBox::NoButton, parent);
    for (DialogButton b : buttons) box->addButton(toStandard(b));
    box->setDefaultButton(toStandard(defaultButton));
    // A short text would make a box too narrow for its own title: a row of
    // the title bar's width below everything keeps it whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(TitleBarWidth(box->windowTitle(), box->font()), 0,
                                      QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

DialogBackend& StandardDialogs() {
    // Built on first use and kept for the rest of the run.
    static QtDialogs standard;
    return standard;
}

// Every helper below looks the backend up at each call, so a backend installed later takes effect
// at once.
DialogBackend& Dialogs() { return g_backend ? *g_backend : StandardDialogs(); }

void SetDialogBackend(DialogBackend* backend) { g_backend = backend; }

void ShowErrorMessage(const QString& text) {
    // The beep sounds before the box opens, because the box blocks until it is dismissed.
    QApplication::beep();
    Dialogs().message(MessageKind::Error, text);
}

void ShowWarningMessage(const QString& text) {
    QApplication::beep();
    Dialogs().message(MessageKind::Warning, text);
}

void ShowInfoMessage(const QString& text) { Dialogs().message(MessageKind::Info, text); }

bool ConfirmYesNo(const QString& text, DialogButton defaultButton) {
    // Only an explicit Yes counts; No, or any other result, gives false.
    return Dialogs().question(MessageKind::Question, text, {DialogButton::Yes, DialogButton::No},
                              defaultButton) == DialogButton::Yes;
}

bool ConfirmOkCancel(const QString& text, DialogButton defaultButton) {
    // Likewise, only OK gives true.
    return Dialogs().question(MessageKind::Question, text,
                              {DialogButton::Ok, DialogButton::Cancel},
                              defaultButton) == DialogButton::Ok;
}

QString ButtonText(DialogButton button) {
    switch (button) {
    case DialogButton::Ok: return QStringLiteral("OK");
    case DialogButton::Cancel: return QStringLiteral("Cancel");
    case DialogButton::Yes: return QStringLiteral("Yes");
    case DialogButton::No: return QStringLiteral("No");
    case DialogButton::YesToAll: return QStringLiteral("Yes to All");
    case DialogButton::NoToAll: return QStringLiteral("No to All");
    case DialogButton::Abort: return QStringLiteral("Abort");
    case DialogButton::Retry: return QStringLiteral("Retry");
    case DialogButton::Ignore: return QStringLiteral("Ignore");
    }
    return {};
}

} // namespace quillon
