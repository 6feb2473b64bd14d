// A screen reader that says exactly the kinds of speech it is given, for the gates of the dialogs, on a
// platform whose focus reports are on or off as the test says.
#pragma once

#include "speech/screen_reader.h"

#include <set>

namespace testing_support {

struct FakeReader : speech::ScreenReader {
    std::set<speech::Said> says;
    bool reportsFocus = false; // the platform's focus reports to assistive technology are on
    bool saysItself(speech::Said what) const override { return says.count(what) > 0; }
    bool platformReportsFocus() const override { return reportsFocus; }
};

// Installs the reader for one scope and puts the null reader back at its end.
class ReaderScope {
public:
    explicit ReaderScope(const speech::ScreenReader& reader) { speech::setScreenReader(&reader); }
    ~ReaderScope() { speech::setScreenReader(nullptr); }
    ReaderScope(const ReaderScope&) = delete;
    ReaderScope& operator=(const ReaderScope&) = delete;
};

} // namespace testing_support
