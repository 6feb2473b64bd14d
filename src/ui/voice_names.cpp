// Voice names in the interface language, from the language names that ICU carries for every locale.
#include "ui/voice_names.h"

#include "localization/cp1250.h"
#include "localization/string_table.h"
#include "speech/voice_engine.h"

#include <unicode/uloc.h>

#include <array>

namespace {

// The name of a language (its primary tag: "en" of "en-gb") in the display locale, or the empty text.
QString languagename(const std::string& language, const char* display) {
    const std::string primary = language.substr(0, language.find('-'));
    std::array<UChar, 128> name{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        uloc_getDisplayLanguage(primary.c_str(), display, name.data(), static_cast<int32_t>(name.size()), &status);
    // ICU answers the code itself when it has no name for it: that is no name either.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0) return {};
    const QString out = QString::fromUtf16(reinterpret_cast<const char16_t*>(name.data()), length);
    return out.compare(QString::fromStdString(primary), Qt::CaseInsensitive) == 0 ? QString() : out;
}

const char* interfacelocale() {
    switch (loc::language) {
    case loc::kEnglish:
        return "en";
    case loc::kSlovak:
        return "sk";
    default:
        return "cs";
    }
}

} // namespace

QString voicecaption(const speech::TtsModeInfo& mode) {
    const QString name = QString::fromStdString(loc::fromCp1250(mode.modeName));
    if (mode.language.empty()) return name;
    // The engine names its voices in English: only a name that starts with the language's English name is
    // a language's name.
    const QString english = languagename(mode.language, "en");
    const QString local = languagename(mode.language, interfacelocale());
    if (english.isEmpty() || local.isEmpty()) return name;
    const QString rest = name.mid(english.size());
    if (!name.startsWith(english, Qt::CaseInsensitive) || !(rest.isEmpty() || rest.startsWith(' '))) return name;
    // A list item starts with a capital, as the engine's names do; Czech and Slovak write language names small.
    return local.left(1).toUpper() + local.mid(1) + rest;
}
