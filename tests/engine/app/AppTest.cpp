// Runs the balloon-guard executable the way a player or CI would. It is built next to the tests' folder
// (<build>/balloon-guard beside <build>/tests/).

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path Executable() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "balloon-guard";
}

struct GameRun {
    int status = -1;
    std::string output; // stdout and stderr together
};

std::string Quote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

GameRun RunGame(const std::vector<std::string>& args) {
    std::string command = Quote(Executable().string());
    for (const auto& arg : args)
        command += " " + Quote(arg);
    command += " 2>&1";
    GameRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

class App : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Executable()))
            << Executable() << " is not built; build the balloon-guard target";
        dataDir = fs::temp_directory_path() / ("bg-app-" + std::to_string(::getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }
    fs::path dataDir;
};

TEST_F(App, AHeadlessRunOfTenFramesExitsCleanly) {
    const fs::path log = dataDir / "run.log";
    fs::create_directories(dataDir);
    const GameRun run = RunGame(
        {"--headless", "--frames", "10", "--data-dir", dataDir.string(), "--log", log.string(), "--seed=7"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Headless run ended after 10 frames"), std::string::npos) << run.output;
    std::string written;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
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
          "--safe-area L,T,R,B", "--offline"})
        EXPECT_NE(run.output.find(flag), std::string::npos) << flag;
}

TEST_F(App, ABadCommandLineIsExplainedAndExitsWithTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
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
    };
    for (const Case& c : cases) {
        const GameRun run = RunGame(c.args);
        EXPECT_EQ(run.status, 2) << c.args[0] << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args[0] << ": " << run.output;
    }
}

} // namespace
