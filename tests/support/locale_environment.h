// The locale variables that choose the interface language of a first start, set for one test and put back.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>

namespace testing_support {

class LocaleEnvironment {
public:
    // LANG as given, LC_ALL and LC_MESSAGES unset, so that the runner's own locale cannot decide.
    explicit LocaleEnvironment(const char* lang) {
        for (std::size_t i = 0; i < kNames.size(); ++i)
            if (qEnvironmentVariableIsSet(kNames[i])) saved_[i] = qgetenv(kNames[i]);
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", lang);
    }
    ~LocaleEnvironment() {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            if (saved_[i]) qputenv(kNames[i], *saved_[i]);
            else qunsetenv(kNames[i]);
        }
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    static constexpr std::array<const char*, 3> kNames{"LC_ALL", "LC_MESSAGES", "LANG"};
    std::array<std::optional<QByteArray>, 3> saved_;
};

} // namespace testing_support
