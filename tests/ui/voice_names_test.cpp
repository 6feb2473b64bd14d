// Voice names in the interface language: a voice named after its language is shown in the user's words.
#include "ui/voice_names.h"

#include "localization/cp1250.h"
#include "localization/string_table.h"
#include "speech/voice_engine.h"

#include <gtest/gtest.h>

namespace {

TEST(VoiceCaption, ALanguagesNameFollowsTheInterfaceLanguage) {
    struct Case {
        const char* name;
        const char* language;
        int interface;
        const char* shown;
    } cases[] = {
        {"Czech", "cs", loc::kCzech, "Čeština"},
        {"Czech", "cs", loc::kEnglish, "Czech"},
        {"Czech", "cs", loc::kSlovak, "Čeština"},
        {"Slovak", "sk", loc::kCzech, "Slovenština"},
        {"Slovak", "sk", loc::kSlovak, "Slovenčina"},
        {"English (Great Britain)", "en-gb", loc::kCzech, "Angličtina (Great Britain)"},
        {"German", "de", loc::kSlovak, "Nemčina"},
        // A person's name, a voice without a language, a name that only starts like a language's.
        {"Jakub", "cs", loc::kEnglish, "Jakub"},
        {"Jakub", "", loc::kCzech, "Jakub"},
        {"Czechoslovak", "cs", loc::kCzech, "Czechoslovak"},
        // A language that ICU cannot name keeps the engine's name.
        {"Klingon", "x-tlh", loc::kCzech, "Klingon"},
    };
    for (const Case& c : cases) {
        loc::language = c.interface;
        const speech::TtsModeInfo mode{"id", loc::toCp1250(c.name), c.language};
        EXPECT_EQ(voicecaption(mode).toStdString(), c.shown) << c.name << " " << c.interface;
    }
    loc::language = loc::kCzech;
}

} // namespace
