// The string table, compiled in: entry base + n is text n of the language with that base.
#include "localization/string_table.h"

#include "localization/cp1250.h"

#include <array>
#include <string_view>

namespace loc {

// Serves the program's texts in three languages from two compiled tables: a general one numbered
// from 0 and a small one for direct mode numbered from 200. StringTable::GetString finds the row
// by number and the column by language base, converts it to Windows-1250 and caps its length; the
// other lookups are built on it. The free functions use the current value of language, which
// starts as Czech and affects only later calls. Texts leave with their "%1" placeholders and "&"
// marks intact: callers fill in the former, and spokencaption removes the latter.
int language = kCzech;

namespace {

// One text in the three languages, in the order that both tables rely on. Since the fields have
// the same type, the compiler can't notice swapped columns. A text with placeholders needs the
// same ones in each column, because the caller doesn't learn which language it got.
struct Row {
    std::string_view cs, en, sk;
};

// UTF-8 here for readability; texts leave GetString in Windows-1250.
constexpr std::array<Row, 109> kTable = {{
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
    {"Nastavení prostředí", "Environment Settings", "Nastavenie prostredia"}, // 10
    {"Nastavení hlasu", "Voice Settings", "Nastavenie hlasu"},                // 11
    {"&Hlasy", "&Voices", "&Hlasy"},                                          // 12
    {"&Výška", "&Pitch", "&Výška"},                                           // 13
    {"&Rychlost", "&Speed", "&Rýchlosť"},                                     // 14
    {"Hla&sitost", "Vo&lume", "Hla&sitosť"},                                  // 15
    {"Zvolit hl&as", "&Choose voice", "Zvoliť hl&as"},                        // 16
    {"&Zavřít", "Cl&ose", "&Zavrieť"},                                        // 17
    {"Používání hlasu není povoleno. Povolit jej můžete v menu Nastavení/Zvuky.",
     "The voice is turned off. You can turn it on in the Sounds dialog, menu Settings",
     "Používanie hlasu nie je povolené. Povoliť ho môžete v menu Nastavenia/Zvuky."},   // 18
    {"Hlas vybrán.", "Voice selected.", "Hlas vybratý."},                               // 19
    {"&Zvuky", "&Sounds", "&Zvuky"},                                                    // 20
    {"Nastavení zvuků", "Sound Settings", "Nastavenie zvukov"},                         // 21
    {"Povolit &hlas", "Use the &voice", "Povoliť &hlas"},                               // 22
    {"Vlož data", "Enter Data", "Vlož data"},                                           // 23
    {"czech", "english", "slovak"},                                                     // 24
    {"hotovo", "ready", "hotovo"},                                                      // 25
    {"Obrazovka", "Screen", "Obrazovka"},                                               // 26
    {"Používat &systémový hlas", "Use the &desktop voice", "Používať &systémový hlas"}, // 27
    {"H&lasitost zvuků", "Sound vo&lume", "H&lasitosť zvukov"},                         // 28
    {"prázdný řádek", "empty line", "prázdny riadok"},                                  // 29
    {"konec obrazovky", "end of screen", "koniec obrazovky"},                           // 30
    {"řádek", "line", "riadok"},                                                        // 31
    {"sloupec", "column", "stĺpec"},                                                    // 32
    {"Kon&ec", "&Exit", "Koni&ec"},                                                     // 33
    {"Nápo&věda", "&Help", "Po&moc"},                                                   // 34
    {"O progr&amu", "&About", "O progr&ame"},                                           // 35
    {"O programu", "About", "O programe"},                                              // 36
    {"verze", "version", "verzia"},                                                     // 37
    {"&Hlas", "&Voice", "&Hlas"},                                                       // 38
    {"Zvuky &Vokaly", "Vokala &sounds", "Zvuky &Vokaly"},                               // 39
    {"Nelze povolit hlas. Žádné hlasy nejsou k dispozici.", "Can't allow voice, no voices are available",
     "Nie je možné povoliť hlas. Žiadne hlasy nie sú k dispozícii."},           // 40
    {"Obrazovka je plná.", "The screen is full.", "Obrazovka je plná."},        // 41
    {"Nelze nalézt soubor", "Can't find the file", "Nie je možné nájsť súbor"}, // 42
    {"Nelze nalézt hlas uvedený v ini souboru:", "Can't find the voice specified in the ini file:",
     "Nie je možné nájsť hlas, uvedený v ini súbore:"},                      // 43
    {"Prosím přepiš", "Please retype", "Prosím prepíš"},                     // 44
    {"U&končit program", "E&xit program", "U&končiť program"},               // 45
    {"&Braillská klávesnice", "&Braille keyboard", "&Braillská klávesnica"}, // 46
    // The interpreter's messages: %1 and %2 stand for a line number, a name or an inner message.
    {"řádek %1: %2", "line %1: %2", "riadok %1: %2"},                                       // 47
    {"řádek souboru %1: %2", "file line %1: %2", "riadok súboru %1: %2"},                   // 48
    {"chybí číslo řádku", "line number expected", "chýba číslo riadku"},                    // 49
    {"čísla řádků musí stoupat", "line numbers must ascend", "čísla riadkov musia stúpať"}, // 50
    {"číslo řádku musí být od 1 do 99999", "a line number must be from 1 to 99999",
     "číslo riadku musí byť od 1 do 99999"},                                        // 51
    {"očekávám %1", "%1 expected", "očakávam %1"},                                  // 52
    {"nečekané %1", "unexpected %1", "neočakávané %1"},                             // 53
    {"chybí výraz", "expression expected", "chýba výraz"},                          // 54
    {"chybí proměnná", "variable expected", "chýba premenná"},                      // 55
    {"neznámý příkaz", "unknown statement", "neznámy príkaz"},                      // 56
    {"text místo čísla", "a text where a number belongs", "text namiesto čísla"},   // 57
    {"číslo místo textu", "a number where a text belongs", "číslo namiesto textu"}, // 58
    {"chybí koncová uvozovka", "closing quote missing", "chýba koncová úvodzovka"}, // 59
    {"špatný počet argumentů funkce %1", "wrong number of arguments to %1",
     "nesprávny počet argumentov funkcie %1"},                                                   // 60
    {"příliš složitý výraz", "expression too complex", "príliš zložitý výraz"},                  // 61
    {"RETURN bez GOSUB", "RETURN without GOSUB", "RETURN bez GOSUB"},                            // 62
    {"NEXT bez FOR", "NEXT without FOR", "NEXT bez FOR"},                                        // 63
    {"řádek %1 neexistuje", "line %1 does not exist", "riadok %1 neexistuje"},                   // 64
    {"došla data", "out of DATA", "došli údaje"},                                                // 65
    {"index mimo rozsah pole", "index out of range", "index mimo rozsahu poľa"},                 // 66
    {"dělení nulou", "division by zero", "delenie nulou"},                                       // 67
    {"chybí zvuk %1", "wave %1 missing", "chýba zvuk %1"},                                       // 68
    {"nepřípustný argument funkce %1", "bad argument to %1", "neprípustný argument funkcie %1"}, // 69
    {"pole už má rozměr", "array already dimensioned", "pole už má rozmer"},                     // 70
    {"příliš velké pole nebo text", "array or text too large", "príliš veľké pole alebo text"},  // 71
    {"příliš mnoho vnořených GOSUB", "too many nested GOSUBs", "príliš veľa vnorených GOSUB"},   // 72
    {"konec řádku", "end of line", "koniec riadku"},                                             // 73
    {"přetečení", "overflow", "pretečenie"},                                                     // 74
    {"zvuk %1 neexistuje, zvuky jsou 0 až 10", "wave %1 does not exist; the waves are 0 to 10",
     "zvuk %1 neexistuje, zvuky sú 0 až 10"},                                                 // 75
    {"WEND bez WHILE", "WEND without WHILE", "WEND bez WHILE"},                               // 76
    {"WHILE bez WEND", "WHILE without WEND", "WHILE bez WEND"},                               // 77
    {"funkce %1 není definována", "function %1 not defined", "funkcia %1 nie je definovaná"}, // 78
    {"znak %1 nelze zapsat ve Windows-1250", "character %1 is not in Windows-1250",
     "znak %1 nie je možné zapísať vo Windows-1250"},                                // 79
    {"Přerušeno na řádku %1", "Break in line %1", "Prerušené na riadku %1"},         // 80
    {"?Zadejte znovu od začátku", "?Redo from start", "?Zadajte znova od začiatku"}, // 81
    // The console's end when standard input runs out during INPUT.
    {"Vstup skončil dřív, než program dostal odpověď.", "The input ended before the program got its answer.",
     "Vstup sa skončil skôr, ako program dostal odpoveď."}, // 82
    // The program's own voice while no screen reader runs: the greeting (%1 the Start item's shortcut, %2 a
    // program's name), the menus, and the kinds and states of the controls.
    {"%1 spustí hru.", "%1 starts the game.", "%1 spustí hru."},                     // 83
    {"%1 spustí program %2.", "%1 starts the program %2.", "%1 spustí program %2."}, // 84
    {"nabídka %1", "%1 menu", "ponuka %1"},                                          // 85
    {"zaškrtávací políčko", "check box", "začiarkavacie políčko"},                   // 86
    {"zaškrtnuto", "checked", "začiarknuté"},                                        // 87
    {"nezaškrtnuto", "not checked", "nezačiarknuté"},                                // 88
    {"přepínač", "radio button", "prepínač"},                                        // 89
    {"vybráno", "selected", "vybraté"},                                              // 90
    {"nevybráno", "not selected", "nevybraté"},                                      // 91
    {"nedostupné", "unavailable", "nedostupné"},                                     // 92
    {"prázdné", "empty", "prázdne"},                                                 // 93
    {"Zas&tavit", "S&top", "Zas&taviť"},                                             // 94
    // The mistakes of a program that runs all the same, said as it starts: %1 their count (one, two to four,
    // five or more), %2 the mistakes.
    {"%1 chyba; %2", "%1 mistake; %2", "%1 chyba; %2"},  // 95
    {"%1 chyby; %2", "%1 mistakes; %2", "%1 chyby; %2"}, // 96
    {"%1 chyb; %2", "%1 mistakes; %2", "%1 chýb; %2"},   // 97
    // A mistake of the loading met as the program runs, the classic way: %1 the message, %2 the line.
    {"%1 na řádku %2", "%1 in %2", "%1 na riadku %2"},                                                    // 98
    {"Chyba syntaxe", "Syntax error", "Chyba syntaxe"},                                                   // 99
    {"Nesouhlasí typ", "Type mismatch", "Nesúhlasí typ"},                                                 // 100
    {"Nedefinované číslo řádku", "Undefined line number", "Nedefinované číslo riadku"},                   // 101
    {"Nedefinovaná uživatelská funkce", "Undefined user function", "Nedefinovaná používateľská funkcia"}, // 102
    {"FOR bez NEXT", "FOR without NEXT", "FOR bez NEXT"},                                                 // 103
    {"Chybí operand", "Missing operand", "Chýba operand"},                                                // 104
    // Direct mode and Open in the Program menu, what Open says, and the file dialog's filter.
    {"Přímý &režim", "&Direct mode", "Priamy &režim"},                              // 105
    {"&Otevřít", "&Open", "&Otvoriť"},                                              // 106
    {"Načten program %1.", "Program %1 loaded.", "Načítaný program %1."},           // 107
    {"Programy BASIC (*.bas)", "BASIC programs (*.bas)", "Programy BASIC (*.bas)"}, // 108
}};

// Measured in bytes of the converted text, where one byte is one character. Placeholders count as
// they stand, before anything is put in their place, so a filled-in message may be longer.
constexpr std::size_t kMaxText = 255;

// Direct mode's texts, numbered from 200 on so that texts added to the table above never meet them.
constexpr int kDirectFirst = 200;
// Row i is text 200 + i, so the order of the rows is part of the numbering: 203 is row 3, the
// message about a file that can't be written. New texts belong at the end, with the array size
// raised to match.
constexpr std::array<Row, 7> kDirectTable = {{
    {"Ok", "Ok", "Ok"},                                           // 200: the prompt
    {"Přerušeno", "Break", "Prerušené"},                          // 201: STOP in a line without a number
    {"nelze pokračovat", "can't continue", "nedá sa pokračovať"}, // 202
    {"Soubor %1 nelze zapsat: %2", "Can't write the file %1: %2", "Súbor %1 nie je možné zapísať: %2"},         // 203
    {"chybí jméno souboru", "file name expected", "chýba meno súboru"},                                         // 204
    {"Ve složce nejsou žádné programy.", "The folder has no programs.", "V priečinku nie sú žiadne programy."}, // 205
    {"Program má neuložené změny. Uložit je?", "The program has changes that are not saved. Save them?",
     "Program má neuložené zmeny. Uložiť ich?"}, // 206: asked before the window closes
}};

} // namespace

// Takes the base and the text number as separate arguments and never adds them up. An unknown
// number or base gives an empty string, so a caller can't tell the two cases apart, and
// GetLanguages uses the empty result as its end mark.
std::string StringTable::GetString(int base, int n) {
    // A pointer lets both tables share the column choice below; null means that neither holds the
    // number.
    const Row* found = nullptr;
    // The general table is asked first and has rows 0 to 108. Were it to grow past 200 rows, its
    // own texts would hide those of direct mode, so 200 rows is its limit.
    if (n >= 0 && n < static_cast<int>(kTable.size())) found = &kTable[static_cast<std::size_t>(n)];
    else if (n >= kDirectFirst && n < kDirectFirst + static_cast<int>(kDirectTable.size()))
        found = &kDirectTable[static_cast<std::size_t>(n - kDirectFirst)];
    // Catches negative numbers, the gap from 109 to 199 and everything from 207 up.
    if (!found) return {};
    const Row& row = *found;
    std::string_view text;
    // The base must match exactly: a value between two bases falls through to the default, it
    // isn't rounded down to a language.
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
    // This empty result is what ends the loop in GetLanguages. Falling back to some language here
    // instead would keep that loop running.
    default:
        return {};
    }
    // The tables hold UTF-8, so the conversion has to come before the length test. A character
    // that Windows-1250 lacks would come out as "?", which limits what a new text may contain.
    std::string out = toCp1250(text);
    // After the conversion a cut falls between characters. The texts now in the tables are all far
    // shorter, so this matters only for longer ones added later.
    if (out.size() > kMaxText) out.resize(kMaxText);
    return out;
}

// Discovers the languages by asking for text 0, each language's name for itself, instead of
// keeping a second list that would have to match the switch in GetString. The names are in
// Windows-1250, so a caller that wants UTF-8 has to convert them.
void StringTable::GetLanguages(std::vector<std::pair<std::string, int>>& list) {
    // Earlier contents are dropped, so calling this again with the same list doesn't double the
    // entries.
    list.clear();
    // Walks the bases in steps of 1000 from kCzech, with no end condition in the loop head. A
    // language is found only if its base is on such a step and every step before it is taken; one
    // placed after a gap would work in GetString but be absent from this list.
    for (int base = kCzech;; base += 1000) {
        std::string name = GetString(base, 0);
        // Tested before the entry is added, so the base that ends the search doesn't appear in the
        // list. It also means that an empty text 0 would hide that language and those after it.
        if (name.empty()) break;
        list.emplace_back(std::move(name), base);
    }
}

// Reads language at the time of the call. Code that keeps the returned string, such as a caption
// already set, has to ask again after the language changes.
std::string GetString(int n) { return StringTable::GetString(language, n); }

// Converts back what GetString has already converted and capped, so both functions give the same
// characters. Only the byte count differs: "Čeština" has 7 bytes in Windows-1250 and 9 in UTF-8,
// so the result here may exceed kMaxText.
std::string GetStringUtf8(int n) { return fromCp1250(GetString(n)); }

// Turns a caption with "&" shortcut marks into plain text for speaking, so "Na&stavení" becomes
// "Nastavení". It compares and copies single bytes, which works alike for Windows-1250 and UTF-8,
// and the caller's string stays as it was.
std::string spokencaption(const std::string& caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "&" is ASCII, so it never stands inside a multi-byte character; a final "&" marks nothing.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        // Copies the byte after a mark without testing it as a mark itself. That is how a doubled
        // "&&" yields one literal "&", and why a lone "&" at the end is kept. If a multi-byte
        // letter follows the mark, its first byte is copied here and the rest in the next rounds.
        out += caption[i];
    }
    return out;
}

} // namespace loc
