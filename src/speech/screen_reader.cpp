// The null screen reader and the focus speech that waits for the platform's focus notification.
#include "speech/screen_reader.h"

#include "speech/speech.h"
#include "speech/speech_state.h"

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

// The reader of the speech state in use; the null reader while it has none, or no speech state is in use.
const ScreenReader& reader() {
    const ScreenReader* r = hasstate() ? state().screenReader : nullptr;
    return r ? *r : nullReader;
}

} // namespace

bool ScreenReader::platformReportsFocus() const { return QAccessible::isActive(); }

void setScreenReader(const ScreenReader* r) {
    if (r || hasstate()) state().screenReader = r;
}

bool leftToReader(Said what) { return reader().saysItself(what); }

void speakAfterFocus(std::function<void()> say) {
    if (!reader().platformReportsFocus()) {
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
