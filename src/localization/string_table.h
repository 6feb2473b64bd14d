// The localized string table of the three interface languages and its look-ups.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace loc {

// The current interface language: the base number of its texts (1000 Czech, 2000 English, 3000 Slovak).
extern int language;

constexpr int kCzech = 1000;
constexpr int kEnglish = 2000;
constexpr int kSlovak = 3000;

class StringTable {
public:
    // Clears the list, then adds each language's own name with its base number, in table order.
    static void GetLanguages(std::vector<std::pair<std::string, int>>& list);
    // Entry base + n in Windows-1250, or the empty text when the table has no such entry.
    static std::string GetString(int base, int n);
};

// Text n of the current language, Windows-1250.
std::string GetString(int n);
// Text n of the current language, UTF-8 (for captions and message boxes).
std::string GetStringUtf8(int n);

// A caption as a listener should hear it: without its accelerator marks, "&&" standing for one "&".
// The engines would otherwise read the mark aloud. Works on Windows-1250 and UTF-8 alike.
std::string spokencaption(const std::string& caption);

} // namespace loc
