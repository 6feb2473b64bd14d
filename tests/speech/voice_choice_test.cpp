// The chosen voice without the dialog: found by name, the list's default, and the saved attributes applied.
#include "speech/voice_choice.h"

#include "speech_fixture.h"

#include <algorithm>

namespace {

class VoiceChoiceTest : public speechtest::SpeechFixture {
protected:
    std::vector<std::string> injects() const {
        std::vector<std::string> out;
        std::copy_if(calls->begin(), calls->end(), std::back_inserter(out),
                     [](const std::string& c) { return c.find(".Inject(") != std::string::npos; });
        return out;
    }
};

TEST_F(VoiceChoiceTest, FindsVoicesByNameAndByDefault) {
    useScriptedEngine(speechtest::modes({"Alpha", "Čeněk", "Jakub"}));
    EXPECT_EQ(speech::findvoice("čENĚK")->modeId, "id-Čeněk"); // letter case ignored, accents too
    EXPECT_FALSE(speech::findvoice("Cenek"));
    EXPECT_EQ(speech::defaultvoice()->modeId, "id-Jakub");
    useScriptedEngine(speechtest::modes({"Alpha", "jakub"}));
    EXPECT_EQ(speech::defaultvoice()->modeId, "id-Alpha"); // "Jakub" exactly, else the first
    speech::speechshutdown();
    EXPECT_FALSE(speech::defaultvoice());
}

TEST_F(VoiceChoiceTest, AppliesTheSavedAttributesWithinTheEnginesRanges) {
    useScriptedEngine(speechtest::modes({"Alpha", "Beta"}));
    ASSERT_TRUE(speech::applyvoice({"beta", 150, 200, 150}));
    EXPECT_EQ(speech::state().mode->modeId, "id-Beta");
    EXPECT_TRUE(speech::state().voiceReady);
    // Pitch 0..99 keeps 99; speed 80..450 takes 200; the volume bar's byte goes to the engine times 256.
    EXPECT_EQ(injects(), (std::vector<std::string>{"e1.Inject(\\Pit=99\\)", "e1.Inject(\\Spd=200\\)",
                                                   "e1.Inject(\\Vol=38400\\)"}));

    clearCalls();
    EXPECT_FALSE(speech::applyvoice({"Gamma", 1, 100, 1}));
    EXPECT_EQ(speech::state().mode->modeId, "id-Beta");
    EXPECT_TRUE(injects().empty());
}

} // namespace
