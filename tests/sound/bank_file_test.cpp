// The wave bank file and WAV file readers on good and broken input, and the atomic bank writer.
#include "sound/bank_file.h"
#include "sound/wav_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// One wave is 16-bit mono with two frames, the other 8-bit stereo with three. The offsets below
// depend on the name and data lengths here. The first record takes 1 + 2 + 4 + 1 + 1 + 4 + 4 = 17
// bytes, so the second starts at 33, and its bits field lies at 33 + 1 + 7 + 4 + 1 = 46.
std::vector<snd::WaveData> sampleWaves() {
    return {{"ab", 22050, 1, 16, {1, 2, 3, 4}}, {"Stereo8", 8000, 2, 8, {128, 127, 0, 255, 10, 20}}};
}

// Byte offsets in the encoding of sampleWaves(): the first wave's record follows the 16-byte header.
constexpr std::size_t kCount = 12, kNameLength = 16, kName = 17, kRate = 19, kChannels = 23, kBits = 24,
                      kDataLength = 25, kSecondBits = 46;

// Writes the lowest byte first, so 5000 (0x1388) becomes 88 13 00 00. The four bytes must already
// exist.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// `spoil` is a plain function pointer, which works because the lambdas in the table capture
// nothing. `message` need only be a part of the error text.
struct BrokenCase {
    const char* what;
    void (*spoil)(Bytes&);
    const char* message;
};

// Each entry makes one change to the 57 good bytes. A record whose name cannot be read is reported
// by number alone, later faults in it add the name. For "half a frame", 16 bits on two channels
// make frames of 4 bytes, and the wave's 6 bytes are not a multiple of that.
const BrokenCase kBroken[] = {
    {"wrong magic", [](Bytes& b) { b[0] = 'R'; }, "not a wave bank (wrong magic)"},
    {"empty file", [](Bytes& b) { b.clear(); }, "wrong magic"},
    {"truncated header", [](Bytes& b) { b.resize(10); }, "the header is truncated"},
    {"newer version", [](Bytes& b) { b[8] = 2; }, "unsupported wave bank version 2"},
    {"wave past end", [](Bytes& b) { b.pop_back(); }, "wave 2 (Stereo8) runs past the end of the file"},
    {"name past end", [](Bytes& b) { b[kNameLength] = 200; }, "wave 1 runs past the end of the file"},
    {"absurd count", [](Bytes& b) { put32(b, kCount, 0xFFFFFFFF); }, "absurd wave count 4294967295"},
    {"count beyond the bytes", [](Bytes& b) { put32(b, kCount, 1000); }, "absurd wave count 1000"},
    {"absurd size", [](Bytes& b) { put32(b, kDataLength, 0x7FFFFFFF); }, "wave 1 (ab) claims an absurd size"},
    {"size past end", [](Bytes& b) { put32(b, kDataLength, 5000); }, "wave 1 (ab) runs past the end"},
    {"empty name", [](Bytes& b) { b[kNameLength] = 0; }, "wave 1 has an empty name"},
    {"bad name", [](Bytes& b) { b[kName] = '/'; }, "wave 1 has a bad name \"/b\""},
    {"control byte in name", [](Bytes& b) { b[kName] = 0x01; }, "bad name \"\\x01b\""},
    {"24-bit", [](Bytes& b) { b[kBits] = 24; }, "unsupported format: 24 bits per sample"},
    {"3 channels", [](Bytes& b) { b[kChannels] = 3; }, "unsupported format: 3 channels"},
    {"zero rate", [](Bytes& b) { put32(b, kRate, 0); }, "unsupported sample rate 0"},
    {"half a frame", [](Bytes& b) { b[kSecondBits] = 16; }, "wave Stereo8 holds 6 bytes, not whole frames of 4 bytes"},
    {"stray bytes", [](Bytes& b) { b.push_back(0); }, "1 stray bytes after the last wave"},
};

TEST(BankFile, BrokenBytesRaiseBankErrorSayingWhatIsWrong) {
    const Bytes good = snd::encodeBank(sampleWaves());
    // The unspoiled bytes must be readable first, so that each error below can be put down to its
    // one change.
    ASSERT_EQ(snd::readBankBytes(good.data(), good.size()).size(), 2u);
    for (const BrokenCase& c : kBroken) {
        SCOPED_TRACE(c.what);
        // Every case spoils a fresh copy, so the changes do not add up.
        Bytes b = good;
        c.spoil(b);
        try {
            snd::readBankBytes(b.data(), b.size());
            ADD_FAILURE() << "read without error";
        } catch (const snd::BankError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(BankFile, DuplicateNamesDifferingInCaseAreRejected) {
    std::vector<snd::WaveData> waves = sampleWaves();
    // "ab" and "AB" count as the same name, so the encoder itself refuses them. To test the
    // reader, the bank is encoded with "xy" and the name is then changed in the bytes.
    waves[1].name = "AB";
    EXPECT_THROW(snd::encodeBank(waves), snd::BankError);
    waves[1].name = "xy";
    Bytes b = snd::encodeBank(waves);
    // Steps over the first record and the second's length byte: 17 + 2 + 4 + 1 + 1 + 4 + 4 + 1 =
    // 34, the first letter of the second name.
    const std::size_t second = kName + 2 + 4 + 1 + 1 + 4 + 4 + 1;
    b[second] = 'A';
    b[second + 1] = 'b';
    EXPECT_THROW(
        {
            try {
                snd::readBankBytes(b.data(), b.size());
            } catch (const snd::BankError& e) {
                // The text is checked here, then the error is thrown on so that EXPECT_THROW can
                // check its type.
                EXPECT_STREQ(e.what(), "wave 2 repeats the name Ab");
                throw;
            }
        },
        snd::BankError);
}

TEST(BankFile, RoundTripKeepsEveryField) {
    const std::vector<snd::WaveData> waves = sampleWaves();
    const Bytes b = snd::encodeBank(waves);
    const std::vector<snd::WaveData> back = snd::readBankBytes(b.data(), b.size());
    ASSERT_EQ(back.size(), waves.size());
    for (std::size_t i = 0; i < waves.size(); ++i) {
        EXPECT_EQ(back[i].name, waves[i].name);
        EXPECT_EQ(back[i].sampleRate, waves[i].sampleRate);
        EXPECT_EQ(back[i].channels, waves[i].channels);
        EXPECT_EQ(back[i].bitsPerSample, waves[i].bitsPerSample);
        EXPECT_EQ(back[i].pcm, waves[i].pcm);
    }
}

class BankFolder : public ::testing::Test {
protected:
    // The process id keeps test runs going on at the same time out of each other's folder. Tests
    // in one process share the path, and TearDown() empties it between them.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vokala-bank-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A default-made directory iterator marks the end, so the distance is the number of entries.
    std::size_t filesIn() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }
    fs::path dir;
};

TEST_F(BankFolder, WriteReplacesTheFileAndLeavesNoTemporaryBehind) {
    const std::string path = (dir / "sounds.dat").string();
    // The stream is a temporary that closes at the end of the statement, so the old content is on
    // disk before the bank is written.
    std::ofstream(path) << "old";
    snd::writeBank(path, sampleWaves());
    EXPECT_EQ(snd::readBank(path).size(), 2u);
    // A single entry means that the write left nothing beside the bank.
    EXPECT_EQ(filesIn(), 1u);

    std::vector<snd::WaveData> bad = sampleWaves();
    // An empty name cannot be encoded. The failed write must neither touch the two waves on disk
    // nor leave a second file.
    bad[0].name = "";
    EXPECT_THROW(snd::writeBank(path, bad), snd::BankError);
    EXPECT_EQ(snd::readBank(path).size(), 2u) << "a failed write must keep the old bank";
    EXPECT_EQ(filesIn(), 1u);
}

TEST_F(BankFolder, FileErrorsNameTheFile) {
    const std::string missing = (dir / "none.dat").string();
    try {
        snd::readBank(missing);
        ADD_FAILURE();
    } catch (const snd::BankError& e) {
        // rfind() with position 0 finds the text only at the very start, so this is a prefix check
        // and whatever follows is left open.
        EXPECT_EQ(std::string(e.what()).rfind(missing + ": cannot open the file", 0), 0u) << e.what();
    }
    const std::string junk = (dir / "junk.dat").string();
    // These 8 bytes pass the check of the magic but fall short of the 16-byte header, so the error
    // is the truncated header and not the magic.
    std::ofstream(junk) << "VKLWAVES";
    try {
        snd::readBank(junk);
        ADD_FAILURE();
    } catch (const snd::BankError& e) {
        EXPECT_EQ(std::string(e.what()), junk + ": the header is truncated");
    }
}

// A WAV file as a minimal writer makes it; fmt fields can be spoiled per case.
Bytes wav(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, bool withData = true) {
    // The RIFF size stays 0, and the good file at the end of the next test has to be read all the
    // same. The fmt chunk is 16 bytes long, which the six fields added below fill exactly.
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0};
    // Appends the low `n` bytes of the value, lowest first.
    auto add = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    add(tag, 2);
    add(channels, 2);
    add(8000, 4);
    // Bytes per second, then bytes per frame: 8-bit stereo gives 16000 and 2.
    add(8000u * channels * bits / 8, 4);
    add(static_cast<std::uint32_t>(channels * bits / 8), 2);
    add(bits, 2);
    if (withData) {
        // 12 bytes hold whole frames of 1, 2 or 4 bytes, so the good formats used here fit without
        // a remainder.
        b.insert(b.end(), {'d', 'a', 't', 'a', 12, 0, 0, 0});
        b.insert(b.end(), 12, 0x40);
    }
    return b;
}

TEST(WavFile, OtherWavsGetClearErrors) {
    // The order of the checks shows in the second entry: 32 bits would be refused too, but the
    // message names the format tag.
    struct Case {
        Bytes bytes;
        const char* message;
    } cases[] = {
        {{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF/WAVE file"},
        {wav(3, 1, 32), "unsupported format (format tag 3; only plain PCM)"},
        {wav(1, 1, 24), "24 bits per sample not supported (8 or 16)"},
        {wav(1, 6, 16), "6 channels not supported (mono or stereo)"},
        {wav(1, 1, 16, false), "no data chunk"},
    };
    for (const Case& c : cases) {
        try {
            snd::parseWav(c.bytes.data(), c.bytes.size());
            ADD_FAILURE() << c.message;
        } catch (const snd::WavError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // A good file from the same helper, which shows that the errors above come from the spoiled
    // fields and not from the helper's layout.
    const Bytes stereo8 = wav(1, 2, 8);
    const snd::WaveData w = snd::parseWav(stereo8.data(), stereo8.size());
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.bitsPerSample, 8);
    EXPECT_EQ(w.sampleRate, 8000);
    EXPECT_EQ(w.pcm.size(), 12u);
}

TEST_F(BankFolder, WavWrittenIsReadBack) {
    // 8 bytes are two whole frames of 16-bit stereo. The format and the samples are compared after
    // reading back, the name is not.
    const snd::WaveData w{"x", 11025, 2, 16, {1, 2, 3, 4, 5, 6, 7, 8}};
    const std::string path = (dir / "x.wav").string();
    snd::writeWav(path, w);
    const snd::WaveData back = snd::readWav(path);
    EXPECT_EQ(back.sampleRate, 11025);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.bitsPerSample, 16);
    EXPECT_EQ(back.pcm, w.pcm);
}

} // namespace
