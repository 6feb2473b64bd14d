#!/usr/bin/env python3
# Writes the Braille table (czech.vbt) and the three key-name tables (*.vkt), and checks them.
#
# The committed .vbt/.vkt files are what the build copies; run this script after changing a table here:
#     python3 data/make_tables.py
# Every file is Windows-1250 text with CRLF line ends, the encoding the loaders expect.

import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------------------------------------
# Braille table
# ---------------------------------------------------------------------------------------------

PREFIXES = [
    ("#cap", "6"),     # one-shot: the next character only
    ("#num", "3456"),  # stays in force until the space bar, another prefix or a key without dots
    ("#sym", "56"),    # stays in force like #num
]

LETTERS = [
    ("a", "1"), ("b", "12"), ("c", "14"), ("d", "145"), ("e", "15"), ("f", "124"), ("g", "1245"),
    ("h", "125"), ("i", "24"), ("j", "245"), ("k", "13"), ("l", "123"), ("m", "134"), ("n", "1345"),
    ("o", "135"), ("p", "1234"), ("q", "12345"), ("r", "1235"), ("s", "234"), ("t", "2345"),
    ("u", "136"), ("v", "1236"), ("w", "12356"), ("x", "1346"), ("y", "13456"), ("z", "1356"),
    ("á", "16"), ("č", "146"), ("ď", "1456"), ("é", "345"), ("ě", "126"), ("í", "34"), ("ň", "1246"),
    ("ó", "246"), ("ř", "2456"), ("š", "156"), ("ť", "1256"), ("ú", "346"), ("ů", "23456"),
    ("ý", "12346"), ("ž", "2346"),
    # The Slovak letters whose Slovak chords are free in the Czech table.
    ("ĺ", "46"), ("ľ", "456"),
]

# The built-in game reads these characters; its spoken rules name the chords (the sound keys on
# dots 1-3, dot 4 to end, dots 4 and 5 to repeat the rules), and its tone game adds dot 5 to a
# sound key's chord for the octave above.
GAME_PUNCTUATION = [
    (",", "2"), ("'", "3"), (";", "23"), ("+", "4"), ("/", "45"), ("*", "35"), (":", "25"), ("!", "235"),
]

OTHER_PUNCTUATION = [
    (".", "256"), ("?", "26"), ("-", "36"), ("(", "236"), (")", "356"), ('"', "2356"),
]

DIGITS = [(str((i + 1) % 10), dots) for i, (_, dots) in enumerate(LETTERS[:10])]

# Inside a number: the decimal comma and point, the operators on their plain chords (so that they
# keep working without leaving number mode), and the Czech number-mode signs on p, r and ú.
NUMBER_EXTRAS = [
    (",", "2"), (".", "256"), ("+", "4"), ("-", "36"), ("*", "35"), ("/", "45"), (":", "25"),
    ("%", "1234"), ("‰", "1235"), ("§", "346"),
]

# "[" cannot be a character line (a line that begins with "[" is a section header) and "=" cannot
# be one either (the character is what stands before the first "="), so neither is typable.
SYMBOLS = [
    ("ä", "4"), ("ô", "23456"), ("ŕ", "12356"),  # the remaining Slovak letters, on their Slovak chords
    ("@", "1"), ("#", "1345"), ("$", "234"), ("&", "12346"), ("_", "36"),
    ("<", "126"), (">", "345"), ("\\", "45"), ("|", "456"), ("~", "26"),
]

SECTIONS = [
    ("characters", LETTERS + GAME_PUNCTUATION + OTHER_PUNCTUATION),
    ("#cap", [(ch.upper(), dots) for ch, dots in LETTERS]),
    ("#num", DIGITS + NUMBER_EXTRAS),
    ("#sym", SYMBOLS),
]

# Characters of the built-in game: the sound game's keys and the tone game's octave keys.
GAME_KEYS = ["a", ",", "'", " ", "k", "+", "/", ";", "b", "l", "*", ":", "e", "!", "h", "o", "r"]
# Each tone-game note key and its octave key, typed with dot 5 added.
OCTAVE_PAIRS = [("'", "*"), (",", ":"), ("a", "e"), (";", "!"), ("b", "h"), ("k", "o"), ("l", "r")]

VALID_CHORDS = {"".join(str(d) for d in range(1, 7) if mask & (1 << (d - 1))) for mask in range(1, 64)}


def check_braille():
    problems = []
    prefix_chords = {dots for _, dots in PREFIXES}
    if len(PREFIXES) > 10:
        problems.append("more than 10 prefixes")
    if len(prefix_chords) != len(PREFIXES):
        problems.append("two prefixes share a chord")
    total = 0
    plain = {}
    for section, entries in SECTIONS:
        seen = {}
        for ch, dots in entries:
            total += 1
            where = f"[{section}] {ch!r}={dots}"
            if dots not in VALID_CHORDS:
                problems.append(f"{where}: not a chord")
            if dots in seen:
                problems.append(f"{where}: chord already used by {seen[dots]!r}")
            seen[dots] = ch
            if dots in prefix_chords:
                problems.append(f"{where}: chord is a prefix chord, so untypable")
            if ch == "" or ch.startswith("[") or "=" in ch:
                problems.append(f"{where}: cannot be written as a character line")
            try:
                ch.encode("cp1250")
            except UnicodeEncodeError:
                problems.append(f"{where}: not in Windows-1250")
            if section == "characters":
                plain[ch] = dots
        if section != "characters" and not section.startswith("#"):
            problems.append(f"[{section}]: section would be ignored")
    if total > 255:
        problems.append(f"{total} character lines, more than 255")
    for key in GAME_KEYS:
        if key != " " and key not in plain:
            problems.append(f"game key {key!r} is not typable without a prefix")
    for low, high in OCTAVE_PAIRS:
        if low in plain and high in plain:
            expected = "".join(sorted(plain[low] + "5"))
            if "5" in plain[low] or plain[high] != expected:
                problems.append(f"octave key {high!r} ({plain[high]}) is not {low!r} ({plain[low]}) with dot 5")
    return problems


def write_braille(path):
    lines = ["[prefixes]"] + [f"{name}={dots}" for name, dots in PREFIXES]
    for section, entries in SECTIONS:
        lines.append("")
        lines.append(f"[{section}]")
        lines += [f"{ch}={dots}" for ch, dots in entries]
    write_lines(path, lines)


# ---------------------------------------------------------------------------------------------
# Key names
# ---------------------------------------------------------------------------------------------

LANGS = ("czech", "english", "slovak")

CONTROL_NAMES = {
    8: ("backspace", "backspace", "backspace"),
    9: ("tabulátor", "tab", "tabulátor"),
    13: ("enter", "enter", "enter"),
    27: ("escape", "escape", "escape"),
}

# Everything that is not a letter: (Czech, English, Slovak).
SYMBOL_NAMES = {
    " ": ("mezera", "space", "medzera"),
    "!": ("vykřičník", "exclamation mark", "výkričník"),
    '"': ("uvozovky", "quote", "úvodzovky"),
    "#": ("mřížka", "number sign", "mriežka"),
    "$": ("dolar", "dollar", "dolár"),
    "%": ("procento", "percent", "percento"),
    "&": ("ampersand", "ampersand", "ampersand"),
    "'": ("apostrof", "apostrophe", "apostrof"),
    "(": ("levá závorka", "left parenthesis", "ľavá zátvorka"),
    ")": ("pravá závorka", "right parenthesis", "pravá zátvorka"),
    "*": ("hvězdička", "asterisk", "hviezdička"),
    "+": ("plus", "plus", "plus"),
    ",": ("čárka", "comma", "čiarka"),
    "-": ("pomlčka", "dash", "pomlčka"),
    ".": ("tečka", "period", "bodka"),
    "/": ("lomítko", "slash", "lomka"),
    "0": ("nula", "zero", "nula"),
    "1": ("jedna", "one", "jeden"),
    "2": ("dva", "two", "dva"),
    "3": ("tři", "three", "tri"),
    "4": ("čtyři", "four", "štyri"),
    "5": ("pět", "five", "päť"),
    "6": ("šest", "six", "šesť"),
    "7": ("sedm", "seven", "sedem"),
    "8": ("osm", "eight", "osem"),
    "9": ("devět", "nine", "deväť"),
    ":": ("dvojtečka", "colon", "dvojbodka"),
    ";": ("středník", "semicolon", "bodkočiarka"),
    "<": ("menší než", "less than", "menší ako"),
    "=": ("rovná se", "equals", "rovná sa"),
    ">": ("větší než", "greater than", "väčší ako"),
    "?": ("otazník", "question mark", "otáznik"),
    "@": ("zavináč", "at sign", "zavináč"),
    "[": ("levá hranatá závorka", "left bracket", "ľavá hranatá zátvorka"),
    "\\": ("zpětné lomítko", "backslash", "opačná lomka"),
    "]": ("pravá hranatá závorka", "right bracket", "pravá hranatá zátvorka"),
    "^": ("stříška", "caret", "strieška"),
    "_": ("podtržítko", "underscore", "podčiarkovník"),
    "`": ("obrácený apostrof", "grave accent", "opačný apostrof"),
    "{": ("levá složená závorka", "left brace", "ľavá zložená zátvorka"),
    "|": ("svislá čára", "vertical bar", "zvislá čiara"),
    "}": ("pravá složená závorka", "right brace", "pravá zložená zátvorka"),
    "~": ("vlnovka", "tilde", "vlnovka"),
    "€": ("euro", "euro", "euro"),
    "‚": ("dolní jednoduchá uvozovka", "low single quote", "dolná jednoduchá úvodzovka"),
    "„": ("dolní uvozovky", "low double quote", "dolné úvodzovky"),
    "…": ("tři tečky", "ellipsis", "tri bodky"),
    "†": ("křížek", "dagger", "krížik"),
    "‡": ("dvojitý křížek", "double dagger", "dvojitý krížik"),
    "‰": ("promile", "per mille", "promile"),
    "‹": ("levá jednoduchá lomená uvozovka", "left single angle quote", "ľavá jednoduchá lomená úvodzovka"),
    "‘": ("levá jednoduchá uvozovka", "left single quote", "ľavá jednoduchá úvodzovka"),
    "’": ("pravá jednoduchá uvozovka", "right single quote", "pravá jednoduchá úvodzovka"),
    "“": ("levé uvozovky", "left double quote", "ľavé úvodzovky"),
    "”": ("pravé uvozovky", "right double quote", "pravé úvodzovky"),
    "•": ("odrážka", "bullet", "odrážka"),
    "–": ("střední pomlčka", "en dash", "stredná pomlčka"),
    "—": ("dlouhá pomlčka", "em dash", "dlhá pomlčka"),
    "™": ("ochranná známka", "trademark", "ochranná známka"),
    "›": ("pravá jednoduchá lomená uvozovka", "right single angle quote", "pravá jednoduchá lomená úvodzovka"),
    "\u00a0": ("pevná mezera", "no-break space", "pevná medzera"),
    "ˇ": ("háček", "caron", "mäkčeň"),
    "˘": ("oblouček", "breve", "oblúčik"),
    "¤": ("symbol měny", "currency sign", "symbol meny"),
    "¦": ("přerušená svislá čára", "broken bar", "prerušená zvislá čiara"),
    "§": ("paragraf", "section sign", "paragraf"),
    "¨": ("přehláska", "diaeresis", "dve bodky"),
    "©": ("copyright", "copyright", "copyright"),
    "«": ("levé lomené uvozovky", "left double angle quote", "ľavé lomené úvodzovky"),
    "¬": ("negace", "not sign", "negácia"),
    "\u00ad": ("měkký spojovník", "soft hyphen", "mäkký spojovník"),
    "®": ("registrovaná ochranná známka", "registered sign", "registrovaná ochranná známka"),
    "°": ("stupeň", "degree", "stupeň"),
    "±": ("plus minus", "plus or minus", "plus mínus"),
    "˛": ("ocásek", "ogonek", "chvostík"),
    "´": ("diakritická čárka", "acute accent", "dĺžeň"),
    "µ": ("mikro", "micro", "mikro"),
    "¶": ("znak odstavce", "paragraph sign", "znak odseku"),
    "·": ("tečka uprostřed", "middle dot", "bodka v strede"),
    "¸": ("sedila", "cedilla", "sedila"),
    "»": ("pravé lomené uvozovky", "right double angle quote", "pravé lomené úvodzovky"),
    "˝": ("dvojitá čárka", "double acute accent", "dvojitý dĺžeň"),
    "×": ("krát", "times", "krát"),
    "÷": ("děleno", "divided by", "delené"),
    "˙": ("tečka nad písmenem", "dot above", "bodka nad písmenom"),
    "ß": ("ostré es", "sharp s", "ostré es"),
}

# How a letter is named on its own.
BASE_LETTERS = {
    "czech": {
        "a": "a", "b": "bé", "c": "cé", "d": "dé", "e": "e", "f": "ef", "g": "gé", "h": "há", "i": "i",
        "j": "jé", "k": "ká", "l": "el", "m": "em", "n": "en", "o": "o", "p": "pé", "q": "kvé", "r": "er",
        "s": "es", "t": "té", "u": "u", "v": "vé", "w": "dvojité vé", "x": "iks", "y": "ypsilon", "z": "zet",
    },
    "slovak": {
        "a": "a", "b": "bé", "c": "cé", "d": "dé", "e": "e", "f": "ef", "g": "gé", "h": "há", "i": "i",
        "j": "jé", "k": "ká", "l": "el", "m": "em", "n": "en", "o": "o", "p": "pé", "q": "kvé", "r": "er",
        "s": "es", "t": "té", "u": "u", "v": "vé", "w": "dvojité vé", "x": "iks", "y": "ypsilon", "z": "zet",
    },
    # A lone letter is spelled by every English engine; in a compound "a" would be read as the
    # article, so the compounds join the letter to its mark with a hyphen ("a-acute").
    "english": {c: c for c in "abcdefghijklmnopqrstuvwxyz"},
}

# Letters that a language names in its own way, not as "letter with mark".
# A long vowel is named with its short letter ("dlouhé a"): engines spell a lone vowel letter as
# the long vowel, whereas a lone "á" would be spelled as "dlouhé á" once more.
NATIVE_LETTERS = {
    "czech": {
        "á": "dlouhé a", "č": "čé", "ď": "ďé", "é": "dlouhé e", "ě": "e s háčkem", "í": "dlouhé i",
        "ň": "eň", "ó": "dlouhé o", "ř": "eř", "š": "eš", "ť": "ťé", "ú": "u s čárkou",
        "ů": "u s kroužkem", "ý": "dlouhé ypsilon", "ž": "žet",
    },
    "slovak": {
        "á": "dlhé a", "ä": "široké e", "č": "čé", "ď": "ďé", "é": "dlhé e", "í": "dlhé i",
        "ĺ": "dlhé el", "ľ": "mäkké el", "ň": "eň", "ó": "dlhé o", "ô": "o s vokáňom",
        "ŕ": "dlhé er", "š": "eš", "ť": "ťé", "ú": "dlhé u", "ý": "dlhý ypsilon", "ž": "žet",
    },
    "english": {},
}

# The other accented letters: (Czech, English, Slovak) for each mark; "{}" is the letter's name.
MARKS = {
    "ACUTE": ("{} s čárkou", "{}-acute", "{} s dĺžňom"),
    "CARON": ("{} s háčkem", "{}-caron", "{} s mäkčeňom"),
    "RING ABOVE": ("{} s kroužkem", "{}-ring", "{} s krúžkom"),
    "DIAERESIS": ("{} s přehláskou", "{}-umlaut", "{} s dvoma bodkami"),
    "CIRCUMFLEX": ("{} se stříškou", "{}-circumflex", "{} s vokáňom"),
    "BREVE": ("{} s obloučkem", "{}-breve", "{} s oblúčikom"),
    "OGONEK": ("{} s ocáskem", "{}-ogonek", "{} s chvostíkom"),
    "CEDILLA": ("{} se sedilou", "{}-cedilla", "{} so sedilou"),
    "DOUBLE ACUTE": ("{} s dvojitou čárkou", "{}-double acute", "{} s dvojitým dĺžňom"),
    "DOT ABOVE": ("{} s tečkou", "{}-dot", "{} s bodkou"),
    "STROKE": ("přeškrtnuté {}", "{}-stroke", "prečiarknuté {}"),
}


def letter_name(ch, lang):
    """The spoken name of a letter; a capital is named like its small letter (it gets a tone)."""
    small = ch.lower()
    native = NATIVE_LETTERS[lang].get(small)
    if native:
        return native
    if small in BASE_LETTERS[lang]:
        return BASE_LETTERS[lang][small]
    uname = unicodedata.name(small)  # e.g. LATIN SMALL LETTER A WITH ACUTE
    prefix = "LATIN SMALL LETTER "
    if not uname.startswith(prefix) or " WITH " not in uname:
        raise ValueError(f"no name for letter {ch!r}")
    base, mark = uname[len(prefix):].split(" WITH ", 1)
    pattern = MARKS[mark][LANGS.index(lang)]
    return pattern.format(BASE_LETTERS[lang][base.lower()])


UNDEFINED_BYTES = {0x81, 0x83, 0x88, 0x90, 0x98}


def named_codes():
    """Every code that can reach speakchar: the keys with control codes and the printable characters."""
    codes = sorted(CONTROL_NAMES)
    codes += [c for c in range(32, 256) if c != 127 and c not in UNDEFINED_BYTES]
    return codes


def key_name(code, lang):
    i = LANGS.index(lang)
    if code in CONTROL_NAMES:
        return CONTROL_NAMES[code][i]
    ch = bytes([code]).decode("cp1250")
    if ch in SYMBOL_NAMES:
        return SYMBOL_NAMES[ch][i]
    if ch.isalpha():
        return letter_name(ch, lang)
    raise ValueError(f"no {lang} name for code {code} ({ch!r})")


def check_key_names():
    problems = []
    for lang in LANGS:
        for code in named_codes():
            name = key_name(code, lang)
            if not name.strip():
                problems.append(f"{lang}: empty name for {code}")
            # The system voice reads names as markup, and a line end would split the entry.
            if any(c in name for c in "<>&\r\n"):
                problems.append(f"{lang}: name of {code} holds a character that breaks markup or lines")
            try:
                name.encode("cp1250")
            except UnicodeEncodeError:
                problems.append(f"{lang}: name of {code} is not Windows-1250")
    # Every non-letter listed must be a real Windows-1250 character.
    for ch in SYMBOL_NAMES:
        ch.encode("cp1250")
    if len(named_codes()) > 256:
        problems.append("more codes than the 256 entries of the table")
    return problems


def write_key_names(path, lang):
    write_lines(path, [f"{code}={key_name(code, lang)}" for code in named_codes()])


def write_lines(path, lines):
    with open(path, "w", encoding="cp1250", newline="\r\n") as f:
        for line in lines:
            f.write(line + "\n")


def main():
    problems = check_braille() + check_key_names()
    if problems:
        for p in problems:
            print("error:", p, file=sys.stderr)
        return 1
    write_braille(os.path.join(HERE, "czech.vbt"))
    for lang in LANGS:
        write_key_names(os.path.join(HERE, f"{lang}.vkt"), lang)
    return 0


if __name__ == "__main__":
    sys.exit(main())
