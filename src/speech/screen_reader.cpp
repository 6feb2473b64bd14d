// The null screen reader and the focus speech that waits for the platform's focus notification.
#include "speech/screen_reader.h"

#include "speech/speech.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QMetaObject>

namespace speech {
namespace {

class NullScreenReader : public ScreenReader {
public:
    bool saysItself(Said) const override { return false; }
};

const NullScreenReader nullReader;
const ScreenReader* reader = &nullReader;

} // namespace

bool ScreenReader::platformReportsFocus() const { return QAccessible::isActive(); }

void setScreenReader(const ScreenReader* r) { reader = r ? r : &nullReader; }

bool leftToReader(Said what) { return reader->saysItself(what); }

void speakAfterFocus(std::function<void()> say) {
    if (!reader->platformReportsFocus()) {
        say();
        return;
    }
    // Posting counts as speech too: a later focus change drops a text still waiting here.
    const std::uint64_t at = nextSpeechGeneration();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [say = std::move(say), at] {
            if (speechGeneration() == at) say();
        },
        Qt::QueuedConnection);
}

} // namespace speech
