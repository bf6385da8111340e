#include "shell/sizetext.h"
#include "shell/handlers.h"
#include "shell/routines.h"
#include "shell/settings.h"
#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace quillon {

namespace {

constexpr const char* kOptionsSection = "Options";
constexpr const char* kReadableSizesKey = "ReadableSizes";

// Passes the choice carried by a SizeUnitsEvent to a function; lives as a
// child of the object it watches.
class SizeUnitsFollower : public QObject {
public:
    SizeUnitsFollower(QObject* target, std::function<void(SizeUnits)> apply)
        : QObject(target), apply_(std::move(apply)) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == SizeUnitsEvent::eventType()) {
            const SizeUnits units = static_cast<SizeUnitsEvent*>(event)->units();
            GuardedCall([&] { apply_(units); });
        }
        return false;
    }

private:
    std::function<void(SizeUnits)> apply_;
};

} // namespace

QString SizeText(int64_t bytes, SizeUnits units) {
    if (units == SizeUnits::Bytes) return FormatThousands(bytes);
    // kB = 1,024 bytes, as file managers and du -h count them. A size just
    // below the next unit rounds up to it: 1,048,575 bytes are 1.00 MB, not
    // 1,024.00 kB.
    const QLocale locale;
    constexpr auto kFormat = QLocale::DataSizeTraditionalFormat;
    int64_t unit = 1;
    while (unit <= bytes / 1024) unit *= 1024;
    if (unit > 1 && unit <= INT64_MAX / 1024 && bytes >= 1024 * unit - unit / 200)
        return locale.formattedDataSize(1024 * unit, 2, kFormat);
    return locale.formattedDataSize(bytes, 2, kFormat);
}

QString SizePhrase(int64_t bytes, SizeUnits units) {
    return units == SizeUnits::Bytes ? FormatThousands(bytes) + " bytes" : SizeText(bytes, units);
}

QString WidestSizeSample(int64_t largest, SizeUnits units) {
    if (units == SizeUnits::Bytes) return SizeText(largest, units);
    // The longest readable texts are those just below the next unit.
    QString widest;
    int64_t unit = 1;
    for (int power = 0; power < 5; ++power, unit *= 1024) {
        const QString text = SizeText(1023 * unit + (unit - 1) / 2, units);
        if (text.size() > widest.size()) widest = text;
    }
    return widest;
}

SizeUnits SizeUnitsSetting() {
    return SettingsStore::Main().readInteger(kOptionsSection, kReadableSizesKey, 0) != 0
               ? SizeUnits::Readable
               : SizeUnits::Bytes;
}

void SetSizeUnitsSetting(SizeUnits units) {
    if (units != SizeUnitsSetting())
        SettingsStore::Main().writeInteger(kOptionsSection, kReadableSizesKey,
                                           units == SizeUnits::Readable ? 1 : 0);
}

SizeUnitsEvent::SizeUnitsEvent(SizeUnits units) : QEvent(eventType()), units_(units) {}

QEvent::Type SizeUnitsEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void BroadcastSizeUnits(SizeUnits units) {
    // A follower may close or build widgets: only those still alive are told.
    std::vector<QPointer<QWidget>> widgets;
    for (QWidget* widget : QApplication::allWidgets()) widgets.emplace_back(widget);
    for (const QPointer<QWidget>& widget : widgets) {
        if (!widget) continue;
        SizeUnitsEvent event(units);
        QCoreApplication::sendEvent(widget, &event);
    }
}

void FollowSizeUnits(QObject* target, std::function<void(SizeUnits)> apply) {
    new SizeUnitsFollower(target, std::move(apply));
}

QAction* AddReadableSizesItem(QMenu* menu) {
    QAction* item = menu->addAction("Show sizes in &kB, MB and GB");
    item->setObjectName("mnuReadableSizes");
    item->setCheckable(true);
    QObject::connect(menu, &QMenu::aboutToShow, item,
                     [item] { item->setChecked(SizeUnitsSetting() == SizeUnits::Readable); });
    // triggered, not toggled: showing the setting sets the tick without a change.
    QObject::connect(item, &QAction::triggered, item, [](bool on) {
        GuardedCall([on] {
            const SizeUnits units = on ? SizeUnits::Readable : SizeUnits::Bytes;
            SetSizeUnitsSetting(units);
            BroadcastSizeUnits(units);
        });
    });
    return item;
}

} // namespace quillon
