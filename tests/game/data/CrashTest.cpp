#include "TempFolder.h"

#include "engine/core/Log.h"
#include "game/Scripts/DataPersistence/FileDataHandler.h"
#include "game/Scripts/DataPersistence/GameData.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The n-th state the child writes. Every field is derived from n, so a loaded record can be checked
// to be exactly one of the states written, not a blend of two.
GameData StateFor(std::int32_t n) {
    GameData data;
    data.lastUpdated = -8584343812854775808LL + n;
    data.lastSaveTime = 1767225600.0 + n;
    data.interCounter = n;
    data.showHomeCounter = n % 7;
    data.curGiftProcess = static_cast<float>(n % 100);
    data.resources["RE001"] = n * 10;
    data.passedLevel.clear();
    for (int i = 0; i <= n % 60; ++i)
        data.passedLevel.push_back("LVL" + std::to_string(1000 + i).substr(1));
    data.highestLevel = data.passedLevel.back();
    return data;
}

[[noreturn]] void SaveForever(const std::string& folder, int readyPipe) {
    eng::Log::SetConsoleEnabled(false);
    FileDataHandler handler(folder, "data.game", true);
    const auto start = handler.Load("main");
    std::int32_t n = start ? start->interCounter : 0;
    const pid_t parent = ::getppid();
    // Tell the test the loop starts now and after every save, so its kill lands among the saves (not in
    // the fork) however slow the machine is.
    const char tick = 1;
    if (::write(readyPipe, &tick, 1) != 1)
        ::_exit(1);
    for (;;) {
        ++n;
        handler.Save(StateFor(n), "main");
        if (::write(readyPipe, &tick, 1) != 1 || ::getppid() != parent)
            ::_exit(0); // the test is gone: do not save for ever
    }
}

} // namespace

TEST(CrashTest, ASaveKilledAtAnyMomentLeavesAWrittenState) {
    testfs::TempFolder folder;
    FileDataHandler handler(folder.String(), "data.game", true);
    ASSERT_TRUE(handler.Save(StateFor(0), "main"));

    constexpr int kKills = 200;
    std::mt19937 random(20260101u);
    std::uniform_int_distribution<int> savesBeforeKill(0, 2);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int savesWaitedFor = 0;
    std::int32_t last = 0;
    int good = 0;
    for (int i = 0; i < kKills; ++i) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever(folder.String(), pipeEnds[1]);
        ::close(pipeEnds[1]); // a child that dies early then reads as the end of the pipe
        // Wait for the loop to start and for a few saves to finish, then kill at a random moment of a
        // later one.
        const int saves = savesBeforeKill(random);
        bool started = true;
        for (int k = 0; k <= saves && started; ++k) {
            char tick = 0;
            started = ::read(pipeEnds[0], &tick, 1) == 1;
        }
        savesWaitedFor += saves;
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeEnds[0]);
        ASSERT_TRUE(started) << "kill " << i;
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << i;

        const auto loaded = handler.Load("main");
        ASSERT_TRUE(loaded) << "kill " << i;
        ASSERT_EQ(*loaded, StateFor(loaded->interCounter)) << "kill " << i;
        ASSERT_GE(loaded->interCounter, last) << "kill " << i; // never back to an older state
        last = loaded->interCounter;
        ++good;
    }
    std::printf("crash test: %d kills, %d loads equal to a written state, %d saves in all\n", kKills, good,
                last);
    RecordProperty("kills", kKills);
    RecordProperty("saves", last);
    EXPECT_EQ(good, kKills);
    EXPECT_GE(last, savesWaitedFor); // the children did save between the kills
}
