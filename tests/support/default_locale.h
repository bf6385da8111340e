#pragma once
// Running part of a test under another default locale.
#include <QLocale>

namespace quillon::test {

// Switches the program's default locale and puts the previous one back.
class DefaultLocale {
  public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(saved_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

  private:
    QLocale saved_;
};

} // namespace quillon::test
