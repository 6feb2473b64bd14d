// The interface language from the locale's environment variables.
#include "localization/locale_language.h"

#include "localization/string_table.h"

#include <cstdlib>
#include <string_view>

namespace loc {

// Reduces the deciding locale variable to its language code and matches that, case-sensitively, to
// a base; localeLanguage supplies the real environment.
int languageForLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    std::string_view locale;
    for (const char* v : {lcAll, lcMessages, lang}) {
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // Without a separator, substr keeps the whole name, so "cs" matches just as "cs_CZ.UTF-8"
    // does.
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    if (code == "cs") return kCzech;
    if (code == "sk") return kSlovak;
    return kEnglish;
}

int localeLanguage() {
    return languageForLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

} // namespace loc
