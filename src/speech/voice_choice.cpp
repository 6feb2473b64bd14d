// The chosen voice: look-ups in the engine's list and the control tags of the three attributes.
#include "speech/voice_choice.h"

#include "localization/cp1250.h"

#include <QString>

#include <algorithm>

namespace speech {

namespace {

// The first mode of the engine's list that the predicate accepts.
template <typename Accept> std::optional<TtsModeInfo> firstmode(Accept accept) {
    if (!ttsenum) return std::nullopt;
    check(ttsenum->Reset(), "Reset");
    TtsModeInfo mode;
    while (ttsenum->Next(mode))
        if (accept(QString::fromStdString(loc::fromCp1250(mode.modeName)))) return mode;
    return std::nullopt;
}

// A position within the range that selectvoice found; a range the engine did not report keeps it as it is.
int within(int position, long long min, long long max) {
    return max > min ? static_cast<int>(std::clamp<long long>(position, min, max)) : position;
}

} // namespace

std::optional<TtsModeInfo> findvoice(const std::string& person) {
    const QString name = QString::fromStdString(person);
    return firstmode([&name](const QString& mode) { return mode.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<TtsModeInfo> defaultvoice() {
    if (auto jakub = firstmode([](const QString& mode) { return mode == QStringLiteral("Jakub"); })) return jakub;
    return firstmode([](const QString&) { return true; });
}

void setattribute(Track track, int position) {
    if (!ttscentral) return;
    const char* tag = track == Track::pitch ? "Pit" : track == Track::speed ? "Spd" : "Vol";
    const int value = track == Track::volume ? position * 256 : position;
    check(ttscentral->AudioReset(), "AudioReset");
    check(ttscentral->Inject("\\" + std::string(tag) + "=" + std::to_string(value) + "\\"), "Inject");
}

bool applyvoice(const VoiceSettings& settings) {
    std::optional<TtsModeInfo> mode = findvoice(settings.person);
    if (!mode) return false;
    ttsmode = mode;
    selectvoice();
    setattribute(Track::pitch, within(settings.pitch, minpitch, maxpitch));
    setattribute(Track::speed, within(settings.speed, minspeed, maxspeed));
    setattribute(Track::volume, within(settings.volume, (minvolume >> 8) & 0xFF, (maxvolume >> 8) & 0xFF));
    return true;
}

} // namespace speech
