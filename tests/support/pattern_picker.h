#pragma once
// Answering the file type picker that the pattern list editors open.
#include "shell/frmSelectExtension.h"
#include "support/modal.h"
#include "support/ui.h"
#include <QLineEdit>
#include <QListWidget>
#include <QStringList>

namespace quillon::test {

// Answers the next file type picker: selects the rows of `rowPatterns`, types
// `typed` unless it is null, and presses OK.
inline void pickPatternsWhenAsked(const QString& typed, const QStringList& rowPatterns = {}) {
    whenModalOpens<TfrmSelectExtension>([typed, rowPatterns](TfrmSelectExtension* picker) {
        auto* lBox = Child<QListWidget>(picker, "lBox");
        for (const QString& pattern : rowPatterns) {
            const auto found = lBox->findItems(pattern + "\t", Qt::MatchStartsWith);
            ASSERT_EQ(found.size(), 1) << pattern.toStdString();
            found.first()->setSelected(true);
        }
        if (!typed.isNull()) Child<QLineEdit>(picker, "Edit1")->setText(typed);
        click(picker, "BitBtn1");
    });
}

} // namespace quillon::test
