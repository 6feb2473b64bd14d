// The sound log's lines for SOUND statements: "sound<TAB>tones=300+355+400 duration=1200 wave=1".
#include "app/runtime_log.h"

#include "common/event_log.h"

#include <charconv>
#include <string>

namespace app {

namespace {
// The shortest text that reads back as the same number (202.5, 1200), whatever the locale.
std::string number(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
} // namespace

void RuntimeLog::onSound(const std::vector<double>& tones, double duration, double wave) {
    std::string details = "tones=";
    for (std::size_t i = 0; i < tones.size(); ++i) details += (i ? "+" : "") + number(tones[i]);
    details += " duration=" + number(duration) + " wave=" + number(wave);
    obs::soundLog("sound", details);
}

} // namespace app
