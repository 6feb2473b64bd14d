// The scripted voice engine and enumerator used by the tests of the speech layer and its callers.
#include "speech/scripted_engine.h"

#include <algorithm>

namespace speech {

ScriptedEngine::ScriptedEngine(std::string n, std::shared_ptr<std::vector<std::string>> log)
    : name(std::move(n)), log_(std::move(log)) {}

ScriptedEngine::~ScriptedEngine() {
    if (destroyed) *destroyed = true;
}

HResult ScriptedEngine::answer(const std::string& call, const std::string& arg, bool withArg) {
    log_->push_back(name + "." + call + (withArg ? "(" + arg + ")" : ""));
    auto it = failures.find(call);
    return it == failures.end() ? S_OK : it->second;
}

HResult ScriptedEngine::TextData(const std::string& text) {
    HResult r = answer("TextData", text, true);
    if (r == S_OK && onTextData) onTextData(text);
    return r;
}

HResult ScriptedEngine::AudioReset() {
    HResult r = answer("AudioReset");
    pending = false;
    if (stopOnReset && started_) fireAudioStop();
    return r;
}

HResult ScriptedEngine::Inject(const std::string& tags) { return answer("Inject", tags, true); }

HResult ScriptedEngine::Register(TtsNotifySink* sink, std::uint32_t& key) {
    HResult r = answer("Register");
    if (r == S_OK) {
        key = nextKey_++;
        sinks_[key] = sink;
    }
    return r;
}

HResult ScriptedEngine::UnRegister(std::uint32_t key) {
    HResult r = answer("UnRegister", std::to_string(key), true);
    if (r == S_OK) sinks_.erase(key);
    return r;
}

HResult ScriptedEngine::attrGet(const char* call, const ScriptedAttribute& a, std::uint32_t& out) {
    HResult r = answer(call);
    if (a.notImpl) return E_NOTIMPL;
    out = a.value;
    return r;
}

HResult ScriptedEngine::attrSet(const char* call, ScriptedAttribute& a, std::uint32_t v) {
    HResult r = answer(call, std::to_string(v), true);
    if (a.notImpl) return E_NOTIMPL;
    a.value = std::clamp(v, a.min, a.max);
    return r;
}

HResult ScriptedEngine::SpeedGet(std::uint32_t& v) { return attrGet("SpeedGet", speed, v); }
HResult ScriptedEngine::SpeedSet(std::uint32_t v) { return attrSet("SpeedSet", speed, v); }
HResult ScriptedEngine::PitchGet(std::uint16_t& v) {
    std::uint32_t w = 0;
    HResult r = attrGet("PitchGet", pitch, w);
    if (r == S_OK) v = static_cast<std::uint16_t>(w);
    return r;
}
HResult ScriptedEngine::PitchSet(std::uint16_t v) { return attrSet("PitchSet", pitch, v); }
HResult ScriptedEngine::VolumeGet(std::uint32_t& v) { return attrGet("VolumeGet", volume, v); }
HResult ScriptedEngine::VolumeSet(std::uint32_t v) { return attrSet("VolumeSet", volume, v); }

void ScriptedEngine::fireAudioStart() {
    started_ = true;
    pending = false;
    auto sinks = sinks_;
    for (auto& [key, sink] : sinks) sink->AudioStart(0);
}

void ScriptedEngine::fireAudioStop() {
    started_ = false;
    auto sinks = sinks_;
    for (auto& [key, sink] : sinks) sink->AudioStop(0);
}

ScriptedEnum::ScriptedEnum(std::vector<TtsModeInfo> m, std::shared_ptr<std::vector<std::string>> l)
    : modes(std::move(m)), log(std::move(l)) {}

HResult ScriptedEnum::Reset() {
    cursor_ = 0;
    return S_OK;
}

bool ScriptedEnum::Next(TtsModeInfo& mode) {
    if (cursor_ >= modes.size()) return false;
    mode = modes[cursor_++];
    return true;
}

HResult ScriptedEnum::Select(const std::string& modeId, std::unique_ptr<TtsEngine>& engine) {
    ++selects;
    log->push_back("enum.Select(" + modeId + ")");
    auto e = std::make_unique<ScriptedEngine>("e" + std::to_string(selects), log);
    if (configure) configure(*e);
    last = e.get();
    engine = std::move(e);
    return S_OK;
}

} // namespace speech
