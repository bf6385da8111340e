/*
 * Scripts the program's dialogs for a test. The expect calls queue entries in order, and each box
 * the program opens takes the front entry, failing the test if none is left or its step or text
 * differ. The folder field of an entry holds the answer for folder, open and save choosers alike,
 * and the input field holds the answer of an input box. Starting values and default buttons are
 * kept for the test to read back, and steps left over fail the test in the destructor.
 */
#include "support/scripted_dialogs.h"
#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace quillon::test {

ScriptedDialogs::ScriptedDialogs() { SetDialogBackend(this); }

ScriptedDialogs::~ScriptedDialogs() {
    SetDialogBackend(nullptr);
    // Runs after the backend is unset; each leftover entry fails separately, naming its text.
    for (const Entry& e : script_)
        ADD_FAILURE() << "expected dialog never shown: " << e.text.toStdString();
}

ScriptedDialogs& ScriptedDialogs::expectMessage(MessageKind kind, const QString& text) {
    // A message has no answer; the Ok and the empty optionals only fill the aggregate.
    script_.push_back({Step::Message, kind, text, DialogButton::Ok, std::nullopt, std::nullopt});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectQuestion(const QString& text, DialogButton answer) {
    script_.push_back({Step::Question, MessageKind::Question, text, answer, std::nullopt, std::nullopt});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFolder(const QString& title,
                                               std::optional<std::string> answer) {
    // The kind is only a filler here; chooseFolder returns the answer from the folder field as is.
    script_.push_back({Step::Folder, MessageKind::Info, title, DialogButton::Ok, answer, std::nullopt});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectInput(const QString& prompt,
                                              std::optional<QString> answer) {
    Entry e{Step::Input, MessageKind::Question, prompt, DialogButton::Ok, std::nullopt, std::nullopt};
    // Set after the brace list, which leaves the input field empty.
    e.input = std::move(answer);
    script_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFile(const QString& title,
                                                 std::optional<std::string> answer) {
    script_.push_back({Step::OpenFile, MessageKind::Info, title, DialogButton::Ok, answer, std::nullopt});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(const QString& title,
                                                 std::optional<std::string> answer) {
    script_.push_back({Step::SaveFile, MessageKind::Info, title, DialogButton::Ok, answer, std::nullopt});
    return *this;
}

bool ScriptedDialogs::take(Step step, const QString& text, Entry& entry) {
    // A box belongs to the window's thread: work on a worker asks through it.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        ADD_FAILURE() << "dialog asked off the window's thread: " << text.toStdString();
    // Recorded before any check, so shown() also lists unexpected and mismatched boxes.
    shown_ << text;
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << text.toStdString();
        return false;
    }
    entry = script_.front();
    // A mismatched entry is still used up, so later boxes are matched against the entries after
    // it.
    script_.pop_front();
    if (entry.step != step || entry.text != text) {
        ADD_FAILURE() << "dialog shown: \"" << text.toStdString() << "\"\n  expected: \""
                      << entry.text.toStdString() << "\"";
        return false;
    }
    return true;
}

void ScriptedDialogs::message(MessageKind kind, const QString& text) {
    Entry e;
    // The kind is compared only once step and text have matched.
    if (take(Step::Message, text, e) && e.kind != kind)
        ADD_FAILURE() << "wrong box kind for: " << text.toStdString();
}

DialogButton ScriptedDialogs::question(MessageKind, const QString& text,
                                       const std::vector<DialogButton>& buttons,
                                       DialogButton defaultButton) {
    // Kept before matching, so even an unexpected question updates lastDefaultButton.
    lastDefault_ = defaultButton;
    Entry e;
    if (!take(Step::Question, text, e))
        return buttons.empty() ? DialogButton::Cancel : buttons.back();
    // An answer that is not among the buttons fails the test but is still returned.
    if (std::find(buttons.begin(), buttons.end(), e.answer) == buttons.end())
        ADD_FAILURE() << "scripted answer is not a button of: " << text.toStdString();
    return e.answer;
}

std::optional<std::string> ScriptedDialogs::chooseFolder(const QString& title,
                                                         const std::string& start) {
    lastFolderStart_ = start;
    Entry e;
    if (!take(Step::Folder, title, e)) return std::nullopt;
    return e.folder;
}

std::optional<QString> ScriptedDialogs::inputText(const QString& caption, const QString& prompt,
                                                  const QString& initial) {
    lastInputCaption_ = caption;
    lastInputInitial_ = initial;
    Entry e;
    if (!take(Step::Input, prompt, e)) return std::nullopt;
    return e.input;
}

// The filter is ignored; the answer comes from the shared folder field.
std::optional<std::string> ScriptedDialogs::chooseOpenFile(const QString& title,
                                                           const QString&) {
    Entry e;
    if (!take(Step::OpenFile, title, e)) return std::nullopt;
    return e.folder;
}

std::optional<std::string> ScriptedDialogs::chooseSaveFile(const QString& title,
                                                           const std::string& suggested,
                                                           const QString&) {
    // Kept before matching, so an unexpected save chooser still updates lastSaveSuggestion.
    lastSaveSuggestion_ = suggested;
    Entry e;
    if (!take(Step::SaveFile, title, e)) return std::nullopt;
    return e.folder;
}

} // namespace quillon::test
