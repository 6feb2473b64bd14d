// The string table, compiled in: entry base + n is text n of the language with that base.
#include "localization/ResourceLocalizer.h"

#include "localization/cp1250.h"

#include <array>
#include <string_view>

namespace loc {

// Looks up interface texts in three languages from one compiled table and hands them out in a
// single-byte encoding. A lookup picks the row by text number and the column by language base,
// converts the UTF-8 literal and then caps its length. The free functions do this for the current
// value of language, which starts as Czech and is read anew at each call, so a string already
// returned keeps its old language. GetLanguages runs the same lookup over successive bases to find
// out which ones exist.
int language = kCzech;

namespace {

// The columns share one type and are told apart by position alone, so a row with two of them
// swapped still compiles and shows the wrong language. The views point at string literals, which
// live as long as the program.
struct Row {
    std::string_view cs, en, sk;
};

// UTF-8 here for readability; texts leave GetString in Windows-1250.
constexpr std::array<Row, 47> kTable = {{
    {"Čeština", "English", "Slovenčina"},                                               // 0
    {"Překladač Vokala Basicu", "Vokala Basic Interpreter", "Prekladač Vokala Basicu"}, // 1
    {"&Program", "&Program", "&Program"},                                               // 2
    {"&Spustit", "&Start", "&Spustiť"},                                                 // 3
    {"Na&stavení", "&Settings", "Na&stavenia"},                                         // 4
    {"Prostř&edí", "&Environment", "Prostr&edie"},                                      // 5
    {"Provedené změny se projeví až poté, co znovu spustíte program.",
     "Your changes will be applied after you restart the program.",
     "Vykonané zmeny sa prejavia až po najbližšom spustení programu."},       // 6
    {"&Ok", "&OK", "&Ok"},                                                    // 7
    {"Zrušit", "Cancel", "Zrušiť"},                                           // 8
    {"&jazyk", "&Language", "&jazyk"},                                        // 9
    {"Nastavení prostředí", "environment settings", "Nastavenie prostredia"}, // 10
    {"Nastavení hlasu", "Voice settings", "Nastavenie hlasu"},                // 11
    {"&Hlasy", "&Voices", "&Hlasy"},                                          // 12
    {"&Výška", "&Pitch", "&Výška"},                                           // 13
    {"&Rychlost", "&Speed", "&Rýchlosť"},                                     // 14
    {"Hla&sitost", "Vo&lume", "Hla&sitosť"},                                  // 15
    {"Zvolit hl&as", "&Choose voice", "Zvoliť hl&as"},                        // 16
    {"Za&vřít", "&Close", "Za&vrieť"},                                        // 17
    {"Používání hlasu není povoleno. Povolit jej můžete v menu Nastavení/Zvuky.",
     "The voice is turned off. You can turn it on in the Sounds dialog, menu Settings",
     "Používanie hlasu nie je povolené. Povoliť ho môžete v menu Nastavenia/Zvuky."}, // 18
    {"Hlas vybrán.", "Voice selected.", "Hlas vybratý."},                             // 19
    {"&Zvuky", "&Sounds", "&Zvuky"},                                                  // 20
    {"Nastavení zvuků", "Sounds settings", "Nastavenie zvukov"},                      // 21
    {"Povolit &hlas", "Use the &voice", "Povoliť &hlas"},                             // 22
    {"Vlož data", "Enter data", "Vlož data"},                                         // 23
    {"czech", "english", "slovak"},                                                   // 24
    {"hotovo", "ready", "hotovo"},                                                    // 25
    {"Obrazovka", "Screen", "Obrazovka"},                                             // 26
    {"Používat hlas SA&PI5", "Use SA&PI5 voice", "Používať hlas SA&PI5"},             // 27
    {"H&lasitost zvuků", "Sound vo&lume", "H&lasitosť zvukov"},                       // 28
    {"prázdný řádek", "empty line", "prázdny riadok"},                                // 29
    {"konec obrazovky", "end of screen", "koniec obrazovky"},                         // 30
    {"řádek", "line", "riadok"},                                                      // 31
    {"sloupec", "column", "stĺpec"},                                                  // 32
    {"Kon&ec", "&Exit", "Koni&ec"},                                                   // 33
    {"Ná&pověda", "Hel&p", "&Pomoc"},                                                 // 34
    {"O progr&amu", "&About", "O progr&ame"},                                         // 35
    {"O programu", "About", "O programe"},                                            // 36
    {"verze", "version", "verzia"},                                                   // 37
    {"&Hlas", "&Voice", "&Hlas"},                                                     // 38
    {"Zvuky &Vokaly", "&Vokala sounds", "Zvuky &Vokaly"},                             // 39
    {"Nelze povolit hlas. Žádné hlasy nejsou k dispozici.", "Can't allow voice, no voices are available",
     "Nie je možné povoliť hlas. Žiadne hlasy nie sú k dispozícii."},           // 40
    {"Obrazovka je plná.", "The screen is full.", "Obrazovka je plná."},        // 41
    {"Nelze nalézt soubor", "Can't find the file", "Nie je možné nájsť súbor"}, // 42
    {"Nelze nalézt hlas uvedený v ini souboru:", "Can't find the voice specified in the ini file:",
     "Nie je možné nájsť hlas, uvedený v ini súbore:"},                      // 43
    {"Prosím přepiš", "Please retype", "Prosím prepíš"},                     // 44
    {"U&končit program", "E&xit program", "U&končiť program"},               // 45
    {"&Braillská klávesnice", "&Braille keyboard", "&Braillská klávesnica"}, // 46
}};

// Counted in Windows-1250 bytes, because GetString applies it after the conversion.
constexpr std::size_t kMaxText = 255;

} // namespace

// An unknown text number and an unknown base both give an empty string rather than an error.
// GetLanguages depends on the second case to end its loop.
std::string TResourceLocalizer::GetString(int base, int n) {
    // The size is cast to int so that both tests are signed. Rows 0 to 46 exist, so 46 is the last
    // number that yields a text and 47 already gives an empty one.
    if (n < 0 || n >= static_cast<int>(kTable.size())) return {};
    const Row& row = kTable[static_cast<std::size_t>(n)];
    std::string_view text;
    switch (base) {
    case kCzech:
        text = row.cs;
        break;
    case kEnglish:
        text = row.en;
        break;
    case kSlovak:
        text = row.sk;
        break;
    default:
        return {};
    }
    std::string out = toCp1250(text);
    // Cutting after the conversion can't split a character, since each one is a single byte by
    // now; in UTF-8 the cut could fall inside a two-byte letter.
    if (out.size() > kMaxText) out.resize(kMaxText);
    return out;
}

// Replaces the list's contents with pairs of a language's own name (text 0, in Windows-1250) and
// its base, in ascending order of base.
void TResourceLocalizer::GetLanguages(std::vector<std::pair<std::string, int>>& list) {
    list.clear();
    // The loop has no upper bound of its own. It finds a language only if its base lies on a step
    // of 1000 from kCzech with no gap before it, so a new language needs the next free step and a
    // case in GetString.
    for (int base = kCzech;; base += 1000) {
        std::string name = GetString(base, 0);
        // An empty name means that GetString knows no such base. Text 0 must therefore stay filled
        // in every column, or the listing would stop early.
        if (name.empty()) break;
        list.emplace_back(std::move(name), base);
    }
}

std::string GetString(int n) { return TResourceLocalizer::GetString(language, n); }

// Goes through the Windows-1250 form and back, so the length cap applies here too and a character
// outside that code page would arrive as "?".
std::string GetStringUtf8(int n) { return fromCp1250(GetString(n)); }

} // namespace loc
