// Runs the balloon-guard executable the way a player or CI would. It is built next to the tests' folder
// (<build>/balloon-guard beside <build>/tests/).

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bgtest::Executable;
using bgtest::GameProcess;

// The status stays -1 when the shell cannot be started or the process does not exit normally,
// which matches none of the codes the tests expect.
struct GameRun {
    int status = -1;
    std::string output; // stdout and stderr together
};

// Single quotes keep the shell from expanding anything inside. A quote in the argument closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty argument
// becomes '' and so still reaches the game as an argument.
std::string Quote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Blocks until the game closes its output, so the arguments must make the run end by itself,
// through a frame limit or an early exit.
GameRun RunGame(const std::vector<std::string>& args) {
    std::string command = Quote(Executable().string());
    for (const auto& arg : args)
        command += " " + Quote(arg);
    // popen reads stdout only; without this the messages on stderr would be missing from the
    // output.
    command += " 2>&1";
    GameRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    // Reads to the end before pclose, since a game writing into a full pipe would wait for a
    // reader. Appending by count keeps partial blocks and zero bytes right.
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    // pclose returns a wait status, not the exit code, so the code has to be taken out with the
    // macros.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// The process id and the test's name make the data folder unique, so tests running side by side do
// not meet in one folder. A missing executable fails in SetUp, and the test body is then skipped.
class App : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Executable()))
            << Executable() << " is not built; build the balloon-guard target";
        dataDir = fs::temp_directory_path() / ("bg-app-" + std::to_string(::getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left. The folder is not created
        // here: a test that puts its own files there creates it first.
        fs::remove_all(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }
    fs::path dataDir;
};

TEST_F(App, AHeadlessRunOfTenFramesExitsCleanly) {
    const fs::path log = dataDir / "run.log";
    fs::create_directories(dataDir);
    // The seed is given in the joined form --seed=7, the other values as separate arguments, so
    // both ways of writing a flag are used.
    const GameRun run = RunGame(
        {"--headless", "--frames", "10", "--data-dir", dataDir.string(), "--log", log.string(), "--seed=7"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Headless run ended after 10 frames"), std::string::npos) << run.output;
    std::string written;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        // The character is kept as an int so that EOF stays distinct from every byte value. If the
        // log was not written, the text stays empty and the check below fails.
        for (int c; (c = std::fgetc(f)) != EOF;)
            written += static_cast<char>(c);
        std::fclose(f);
    }
    EXPECT_NE(written.find("Random seed 7"), std::string::npos) << written;
}

TEST_F(App, HelpListsEveryFlag) {
    const GameRun run = RunGame({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* flag :
         {"--help", "--headless", "--frames N", "--data-dir DIR", "--log FILE", "--content-dir DIR",
          "--seed N", "--screenshot FILE", "--at FRAME", "--input FILE", "--level ID", "--autoplay",
          "--safe-area L,T,R,B", "--offline", "--autoplay-reaction MS", "--autoplay-speed PX",
          "--autoplay-passive MODE", "--audio-out FILE"})
        EXPECT_NE(run.output.find(flag), std::string::npos) << flag;
}

TEST_F(App, ABadCommandLineIsExplainedAndExitsWithTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Frames count from 1: --at 0 is refused, and --at 4 lies past the end of a run of 3. The long
    // seed has twenty nines, more than 64 bits hold. Messages are matched as substrings, so a case
    // may give just the start of one.
    const Case cases[] = {
        {{"--bogus"}, "unknown flag '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--frames"}, "--frames needs a whole number"},
        {{"--frames", "ten"}, "--frames: 'ten' is not a whole number"},
        {{"--frames", "-1"}, "--frames: '-1' is not"},
        {{"--frames=12x"}, "--frames: '12x' is not"},
        {{"--seed", "-3"}, "--seed: '-3' is not a number"},
        {{"--seed", "99999999999999999999"}, "--seed: '99999999999999999999' is not"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--data-dir", ""}, "--data-dir needs a folder, not an empty value"},
        {{"--screenshot", "shot.png"}, "--screenshot needs --at FRAME"},
        {{"--at", "5"}, "--at needs --screenshot FILE"},
        {{"--at", "0", "--screenshot", "shot.png"}, "--at: '0' is not a frame number"},
        {{"--frames", "3", "--screenshot", "s.png", "--at", "4"}, "--at 4 is after the last frame"},
        {{"--content-dir", "/nonexistent/content"}, "--content-dir: '/nonexistent/content' is not a folder"},
        {{"--input", "/nonexistent/input.json"}, "--input: no file '/nonexistent/input.json'"},
        {{"--log", "/nonexistent/folder/run.log"}, "--log: cannot open"},
        {{"--safe-area", "10,20,x,0"}, "--safe-area: '10,20,x,0' is not four"},
        {{"--autoplay", "--autoplay-reaction", "-5"}, "--autoplay-reaction: '-5' is not a number of milliseconds"},
        {{"--autoplay", "--autoplay-reaction", "9000"}, "--autoplay-reaction: '9000' is not a number of milliseconds"},
        {{"--autoplay", "--autoplay-speed", "0"}, "--autoplay-speed: '0' is not a speed"},
        {{"--autoplay", "--autoplay-speed", "fast"}, "--autoplay-speed: 'fast' is not a speed"},
        {{"--autoplay", "--autoplay-passive", "sleep"}, "--autoplay-passive: 'sleep' is not a mode"},
        {{"--autoplay-reaction", "200"}, "need --autoplay"},
        {{"--autoplay-passive", "park"}, "need --autoplay"},
    };
    for (const Case& c : cases) {
        // Most cases set no frame limit, so the refusal has to come before the game starts; a line
        // that was accepted would keep this call waiting for the game to end.
        const GameRun run = RunGame(c.args);
        EXPECT_EQ(run.status, 2) << c.args[0] << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args[0] << ": " << run.output;
    }
}

// A copy of the shipped content with one file replaced.
fs::path ContentWith(const fs::path& folder, const std::string& file, const std::string& text) {
    const fs::path copy = folder / "content";
    // The recursive copy creates the content folder itself but not its missing parents.
    fs::create_directories(folder);
    fs::copy(eng::Assets::ResolveContentDir(""), copy, fs::copy_options::recursive);
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // game is started on the copy. The file's own folder must already be in the shipped content.
    std::ofstream(copy / file, std::ios::binary | std::ios::trunc) << text;
    return copy;
}

// Runs that cannot start say why on stderr and exit with 1, instead of idling.
TEST_F(App, ARunThatCannotStartSaysWhyAndExitsWithOne) {
    fs::create_directories(dataDir);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    const std::string data = (dataDir / "data").string();
    // The value is the string "true", not the boolean, so the file is valid JSON with a setting of
    // the wrong type.
    const std::string badSettings =
        ContentWith(dataDir / "settings", "settings/persistence.json", R"({"useEncryption": "true"})").string();
    const std::string badTables = ContentWith(dataDir / "tables", "data/Levels.csv", "Name\r\nfirst\r\n").string();
    const Case cases[] = {
        {"no such level", {"--level", "LVL999"}, "there is no level 'LVL999' in the level table"},
        {"tables that do not load", {"--level", "LVL001", "--content-dir", badTables},
         "The data tables could not be loaded"},
        {"settings that cannot be read", {"--level", "LVL001", "--content-dir", badSettings},
         "\"useEncryption\" must be true or false"},
        {"screenshot that cannot be written",
         {"--level", "LVL001", "--screenshot", (dataDir / "no-folder" / "shot.png").string(), "--at", "2"},
         "--screenshot: cannot write"},
    };
    for (const Case& c : cases) {
        // The frame limit bounds the run: a game that idled instead of stopping would end after
        // 600 frames and fail the status check rather than hang the test.
        std::vector<std::string> args{"--headless", "--frames", "600", "--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const GameRun run = RunGame(args);
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.output;
        // The last line says why, after the log.
        const std::size_t said = run.output.rfind("\nballoon-guard: ");
        // The line break in the search text ties the prefix to the start of a line, and searching
        // from the end finds the last such line.
        ASSERT_NE(said, std::string::npos) << c.name << ": " << run.output;
        // Searching from that line on keeps the same words earlier in the log from passing the
        // check.
        EXPECT_NE(run.output.find(c.message, said), std::string::npos) << c.name << ": " << run.output;
    }
    // The same run with a level that exists plays its frames and succeeds.
    const GameRun good = RunGame({"--headless", "--frames", "30", "--data-dir", data, "--level", "LVL001"});
    // It uses the data folder of the failed runs, so it also shows that they left it usable.
    EXPECT_EQ(good.status, 0) << good.output;
}

// One game per data folder: a second one says so and exits with 1; once the first has ended (even
// killed) the folder is free again.
TEST_F(App, ASecondGameOnTheSameDataFolderIsRefused) {
    const std::string data = dataDir.string();
    // The frame count is far beyond what the test lasts, so this game is still running when the
    // second one starts.
    GameProcess first({"--headless", "--level", "LVL001", "--autoplay", "--frames", "100000000", "--data-dir", data});
    std::string line;
    // Waiting for a line shows that the first game is up. Without it the second could reach the
    // folder first, and the wrong one would be refused.
    ASSERT_TRUE(first.ReadLine(line)) << "the first game printed nothing";

    const GameRun second = RunGame({"--headless", "--frames", "5", "--data-dir", data});
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("balloon-guard: the game is already running with the data folder " + data),
              std::string::npos)
        << second.output;
    const GameRun elsewhere = RunGame({"--headless", "--frames", "5", "--data-dir", data + "-other"});
    // TearDown removes dataDir alone, so this sibling folder is removed here, ahead of the check.
    fs::remove_all(data + "-other");
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.output;

    // A killed game gets no chance to tidy up, so its claim on the folder must end with the
    // process.
    first.Kill();
    const GameRun after = RunGame({"--headless", "--frames", "5", "--data-dir", data});
    EXPECT_EQ(after.status, 0) << after.output;
}

/// The left channel of a 16-bit stereo WAV file.
std::vector<float> WavLeft(const fs::path& path) {
    std::vector<float> left;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return left;
    // Skips the header of a plain PCM WAV: 12 bytes of RIFF, 24 of format and 8 opening the data
    // make 44.
    std::fseek(f, 44, SEEK_SET);
    std::int16_t frame[2];
    // Reads a left and right pair at a time and keeps the left; an incomplete pair at the end is
    // dropped. A file that cannot be opened gives an empty vector, which the caller's length check
    // catches.
    while (std::fread(frame, sizeof frame[0], 2, f) == 2)
        left.push_back(frame[0]);
    std::fclose(f);
    return left;
}

/// How much of `clip` (left channel) the recording holds starting near `around` samples: the best
/// normalised correlation of the two over offsets within `slack` samples. Near 1 where the clip plays alone,
/// near 0 where it does not play.
float Presence(const std::vector<float>& recording, const eng::AudioClip& clip, long around, long slack,
               std::size_t length) {
    std::vector<float> c;
    // Must come before the samples are read below.
    clip.EnsureSamples();
    // Samples alternate left and right, so 2 * i is the left one. A clip shorter than the asked
    // length is used whole.
    for (std::size_t i = 0; i < clip.samples.size() / 2 && c.size() < length; ++i)
        c.push_back(clip.samples[2 * i]);
    const auto score = [&](long offset) {
        // An offset at which the clip would stick out of the recording scores 0 and reads nothing,
        // so a search around sample 0 may try negative offsets.
        if (offset < 0 || offset + static_cast<long>(c.size()) > static_cast<long>(recording.size()))
            return 0.0;
        double rc = 0, rr = 0, cc = 0;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const double r = recording[static_cast<std::size_t>(offset) + i];
            rc += r * c[i];
            rr += r * r;
            cc += double(c[i]) * c[i];
        }
        // Dividing by both energies takes loudness out: a clip recorded at half volume gives 0.5 /
        // sqrt(0.25 * 1) = 1. Silence on either side gives 0 instead of a division by zero.
        return rr > 0 && cc > 0 ? rc / std::sqrt(rr * cc) : 0.0;
    };
    long best = around;
    double bestScore = -1.0;
    // Tries every fourth offset first, which for a slack of 4000 means 2001 scores instead of
    // 8001; the loop after it then tries each offset around the best one.
    for (long o = around - slack; o <= around + slack; o += 4)
        if (const double v = score(o); v > bestScore)
            bestScore = v, best = o;
    for (long o = best - 4; o <= best + 4; ++o)
        bestScore = std::max(bestScore, score(o));
    return static_cast<float>(bestScore);
}

// A headless run's mixed sound, written with --audio-out: the gameplay music from the start, the burst's
// effect where the balloon bursts and the pickup's chime where the protector collects a booster, at the
// frames the event log gives; neither silent nor clipped.
TEST_F(App, AudioOutHoldsTheMusicAndTheEffectsOfARun) {
    fs::create_directories(dataDir);
    const fs::path wav = dataDir / "run.wav";
    // A slow player: it lets the start stage burst the balloon, then collects the shield on the retry.
    const GameRun run = RunGame({"--headless", "--level", "LVL001", "--autoplay", "--autoplay-reaction", "700",
                                 "--autoplay-speed", "600", "--seed", "1", "--frames", "2600", "--data-dir",
                                 (dataDir / "save").string(), "--audio-out", wav.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    long burst = -1, pickup = -1;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        // Log lines are mixed with the events; with exceptions off, a line that is not JSON comes
        // back discarded and is passed over.
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_discarded() || !event.contains("event"))
            continue;
        // Keeps the first burst only, as a run may have several; -1 means none seen yet.
        if (event["event"] == "burst" && burst < 0)
            burst = event["frame"].get<long>();
        if (event["event"] == "booster_picked" && pickup < 0)
            pickup = event["frame"].get<long>();
    }
    ASSERT_GT(burst, 0) << "the run has no burst to listen for";
    ASSERT_GT(pickup, 0) << "the run has no booster pickup to listen for";

    const std::vector<float> sound = WavLeft(wav);
    // 2600 frames at 65 a second are 40 s, so the left channel must hold 40 * 44100 = 1764000
    // samples.
    ASSERT_EQ(sound.size(), static_cast<std::size_t>(std::lround(2600 * 44100.0 / 65.0)));
    double squares = 0;
    float peak = 0;
    for (float v : sound) {
        squares += double(v) * v;
        peak = std::max(peak, std::fabs(v));
    }
    const double rms = std::sqrt(squares / sound.size());
    EXPECT_GT(rms, 32768 * 0.01) << "quieter than -40 dBFS: silence";
    // Full scale in either direction counts as clipped, as both 32767 and -32768 fail this.
    EXPECT_LT(peak, 32767.0f) << "clipped";

    std::string error;
    const fs::path sounds = eng::Assets::ResolveContentDir() / "sounds" / "game";
    const auto music = eng::AudioClip::LoadFile(sounds / "BGMGameplay.json", error);
    const auto breakBall = eng::AudioClip::LoadFile(sounds / "SFXBreakBall.json", error);
    const auto hit = eng::AudioClip::LoadFile(sounds / "SFXHitBooster.json", error);
    ASSERT_TRUE(music && breakBall && hit) << error;
    // Frames count from 1, so frame 1 starts at sample 0 and frame 66, a second later, at 44100.
    const auto sampleOf = [](long frame) { return std::lround((frame - 1) * 44100.0 / 65.0); };
    // The music starts with the run: its first second, fading in, is the track itself.
    EXPECT_GT(Presence(sound, *music, 0, 4000, 44100), 0.8f);
    // The bar is lower than for the music alone, because the effect is heard over the music, which
    // lowers the correlation. The slack of 2000 samples is about three frames.
    EXPECT_GT(Presence(sound, *breakBall, sampleOf(burst), 2000, 20000), 0.5f);
    EXPECT_GT(Presence(sound, *hit, sampleOf(pickup), 2000, 12000), 0.5f);
    // And not where it is not played: a second before the burst the burst's sound is absent.
    EXPECT_LT(Presence(sound, *breakBall, sampleOf(burst) - 44100, 200, 20000), 0.2f);
}

TEST_F(App, AnAudioOutputThatCannotBeWrittenStopsTheRunWithOne) {
    const GameRun run = RunGame({"--headless", "--frames", "5", "--data-dir", dataDir.string(), "--audio-out",
                                 "/nonexistent/folder/out.wav"});
    // The flag itself is well formed, so this ends with 1, like other runs that cannot start, and
    // not with the 2 of a bad command line.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("--audio-out: cannot write '/nonexistent/folder/out.wav'"), std::string::npos)
        << run.output;
}

} // namespace
