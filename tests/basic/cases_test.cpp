// Every case file of the language, run by the interpreter against the transcript host.
//
// A case file is a program whose lines without a line number that begin with "'" are directives for this
// test (they are blanked before loading, so the file's line numbers stay):
//   ' expect: EVENT   the next event of the run, as the transcript writes it ("PRINT 7", "BEEP",
//                     "SOUND 440 / 1 / 100", "KEY a", "PRINT ab [mode 1]")
//   ' key: K          a key the player presses when the program polls (the rest of the line, verbatim)
//   ' input: LINE     a line typed into the input dialog
//   ' hour: H         the clock's hour
// Messages are in English; the run's events must equal the expected events exactly, in order.
#include "basic/interpreter.h"
#include "localization/string_table.h"
#include "localization/cp1250.h"
#include "support/transcript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testing_support::TranscriptHost;

struct Case {
    std::string source; // with the directives blanked
    std::vector<std::string> expected, keys, inputs;
    int hour = 10;
};

Case readcase(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream all;
    all << f.rdbuf();
    Case c;
    std::string line;
    std::istringstream lines(all.str());
    auto directive = [&line](std::string_view name, std::string& out) {
        std::string prefix = "' " + std::string(name) + ": ";
        if (line.rfind(prefix, 0) != 0) return false;
        out = line.substr(prefix.size());
        return true;
    };
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string value;
        if (line.rfind("'", 0) == 0) {
            if (directive("expect", value)) c.expected.push_back(value);
            else if (directive("key", value)) c.keys.push_back(loc::toCp1250(value));
            else if (directive("input", value)) c.inputs.push_back(loc::toCp1250(value));
            else if (directive("hour", value)) c.hour = std::stoi(value);
            line.clear();
        }
        c.source += line + "\n";
    }
    return c;
}

std::vector<std::string> casefiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(VOKALA_SOURCE_DIR "/tests/basic/cases"))
        if (e.path().extension() == ".bas") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

class CaseFile : public testing::TestWithParam<std::string> {};

TEST_P(CaseFile, RunsAsExpected) {
    Case c = readcase(fs::path(VOKALA_SOURCE_DIR "/tests/basic/cases") / (GetParam() + ".bas"));
    ASSERT_FALSE(c.expected.empty()) << "a case without expectations tests nothing";
    loc::language = loc::kEnglish;
    TranscriptHost host;
    host.state.runreset();
    host.time_.tm_hour = c.hour;
    host.keys.assign(c.keys.begin(), c.keys.end());
    host.inputs.assign(c.inputs.begin(), c.inputs.end());
    testing_support::Transcript t = host.record([&] { basic::runsource(host.state, c.source); });
    EXPECT_EQ(t.lines(), c.expected);
    loc::language = loc::kCzech;
}

INSTANTIATE_TEST_SUITE_P(Language, CaseFile, testing::ValuesIn(casefiles()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

} // namespace
