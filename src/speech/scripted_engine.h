// The scripted voice engine for tests: records every call in order and answers as the test scripts it.
#pragma once

#include "speech/voice_engine.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace speech {

// One attribute as the script plays it: sets are clamped into min..max, gets answer the value;
// notImpl makes both answer E_NOTIMPL.
struct ScriptedAttribute {
    std::uint32_t min = 0;
    std::uint32_t max = 0;
    std::uint32_t value = 0;
    bool notImpl = false;
};

class ScriptedEngine : public TtsEngine {
public:
    // Calls are recorded as "<name>.<Call>" or "<name>.<Call>(<argument>)" in the shared log.
    ScriptedEngine(std::string name, std::shared_ptr<std::vector<std::string>> log);
    ~ScriptedEngine() override;

    HResult TextData(const std::string& text) override;
    HResult AudioReset() override;
    HResult Inject(const std::string& tags) override;
    HResult Register(TtsNotifySink* sink, std::uint32_t& key) override;
    HResult UnRegister(std::uint32_t key) override;
    HResult SpeedGet(std::uint32_t& speed) override;
    HResult SpeedSet(std::uint32_t speed) override;
    HResult PitchGet(std::uint16_t& pitch) override;
    HResult PitchSet(std::uint16_t pitch) override;
    HResult VolumeGet(std::uint32_t& volume) override;
    HResult VolumeSet(std::uint32_t volume) override;
    bool AudioPending() override { return pending; }

    // Sends the notification to every registered sink.
    void fireAudioStart();
    void fireAudioStop();
    std::size_t sinkCount() const { return sinks_.size(); }

    const std::string name;
    ScriptedAttribute speed{80, 450, 175};
    ScriptedAttribute pitch{0, 99, 50};
    ScriptedAttribute volume{0, 0xFFFFFFFFu, 0x7FFF7FFFu};
    // Answers that replace S_OK, by call name ("TextData", "AudioReset", ...).
    std::map<std::string, HResult> failures;
    // Runs after TextData is recorded (a test starts the audio here, or later from its pump).
    std::function<void(const std::string&)> onTextData;
    // Runs after AudioReset is recorded; by default it fires AudioStop as a real engine does.
    bool stopOnReset = true;
    bool pending = false;
    bool* destroyed = nullptr;

private:
    HResult answer(const std::string& call, const std::string& arg = {}, bool withArg = false);
    HResult attrGet(const char* call, const ScriptedAttribute& a, std::uint32_t& out);
    HResult attrSet(const char* call, ScriptedAttribute& a, std::uint32_t v);
    std::shared_ptr<std::vector<std::string>> log_;
    std::map<std::uint32_t, TtsNotifySink*> sinks_;
    std::uint32_t nextKey_ = 1;
    bool started_ = false;
};

// Lists the scripted modes and creates a ScriptedEngine on Select; the test reaches it through `last`.
class ScriptedEnum : public TtsEnum {
public:
    explicit ScriptedEnum(std::vector<TtsModeInfo> modes,
                          std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>());
    HResult Reset() override;
    bool Next(TtsModeInfo& mode) override;
    HResult Select(const std::string& modeId, std::unique_ptr<TtsEngine>& engine) override;

    std::vector<TtsModeInfo> modes;
    std::shared_ptr<std::vector<std::string>> log;
    // Adjusts each new engine before it is handed out (its attributes, answers, callbacks).
    std::function<void(ScriptedEngine&)> configure;
    ScriptedEngine* last = nullptr; // the engine made by the latest Select (owned by the caller)
    int selects = 0;

private:
    std::size_t cursor_ = 0;
};

} // namespace speech
