// The interface language that the desktop's locale asks for: the language of a first start, before the
// settings file names one.
#pragma once

namespace loc {

// The base number (kCzech, kEnglish, kSlovak) for the locale that these variables name. As in the C
// library, the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides; null stands for an
// unset variable. Its language part (before "_", "." or "@") "cs" is Czech and "sk" Slovak; every other
// locale, "C" and "POSIX" among them, and none at all, is English.
int languageForLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The same for this process's environment.
int localeLanguage();

} // namespace loc
