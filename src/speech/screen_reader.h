// Screen-reader awareness: does a running screen reader already say this? Asked only where speech is decided.
#pragma once

#include <functional>

namespace speech {

// Speech that a screen reader also produces from the accessibility tree.
enum class Said {
    Focus,       // a control's name and value as the focus reaches it, and a list's new item as it moves
    Caret,       // the line, word or character at the caret after a move in a text
    WindowName,  // the name of a dialog or window as it opens, or as the focus comes back to it
    TypedKey,    // the echo of a typed or deleted character
    SliderValue, // a track bar's new value while it moves
};

class ScreenReader {
public:
    virtual ~ScreenReader() = default;
    // True while a screen reader runs that announces this itself: the program then leaves it to the reader.
    virtual bool saysItself(Said what) const = 0;
    // True while the platform reports focus changes to assistive technology (its accessibility is active,
    // for a screen reader, a magnifier or any other client). The default asks Qt.
    virtual bool platformReportsFocus() const;
};

// The reader that the speech decisions ask, kept by the speech state in use; null puts back the null reader,
// which says nothing itself, so that the program speaks everything. The reader must outlive its use: take it
// back before its speech state is put away.
void setScreenReader(const ScreenReader* reader);
// True when the current reader says this itself.
bool leftToReader(Said what);

// Speech started by a focus handler. The platform sends its focus notification to assistive technology
// only after the focus handlers have returned, and a text that waits until it has been said would hold
// that notification back for as long. So while the platform's accessibility is active, `say` runs from the
// event loop right after the focus change, in the order of the calls; one that other speech overtakes
// before it starts (the next key's stop or text) is dropped, as a stop would cut it. Otherwise (the reader's
// platformReportsFocus) it runs at once.
void speakAfterFocus(std::function<void()> say);

} // namespace speech
