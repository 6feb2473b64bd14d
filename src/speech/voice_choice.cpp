// The chosen voice: look-ups in the engine's list and the control tags of the three attributes.
#include "speech/voice_choice.h"

#include "localization/cp1250.h"

#include <QString>

#include <algorithm>

namespace speech {

namespace {

// The first mode of the engine's list that the predicate accepts.
template <typename Accept> std::optional<TtsModeInfo> firstmode(Accept accept) {
    if (!state().enumerator) return std::nullopt;
    check(state().enumerator->Reset(), "Reset");
    TtsModeInfo mode;
    while (state().enumerator->Next(mode))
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
    if (!state().engine) return;
    const char* tag = track == Track::pitch ? "Pit" : track == Track::speed ? "Spd" : "Vol";
    const int value = track == Track::volume ? position * 256 : position;
    check(state().engine->AudioReset(), "AudioReset");
    check(state().engine->Inject("\\" + std::string(tag) + "=" + std::to_string(value) + "\\"), "Inject");
}

bool applyvoice(const VoiceSettings& settings) {
    std::optional<TtsModeInfo> mode = findvoice(settings.person);
    if (!mode) return false;
    state().mode = mode;
    selectvoice();
    setattribute(Track::pitch, within(settings.pitch, state().minPitch, state().maxPitch));
    setattribute(Track::speed, within(settings.speed, state().minSpeed, state().maxSpeed));
    setattribute(Track::volume,
                 within(settings.volume, (state().minVolume >> 8) & 0xFF, (state().maxVolume >> 8) & 0xFF));
    return true;
}

} // namespace speech
