// Save and table-load costs of the core data layer.
#include "engine/core/Log.h"
#include "engine/storage/AtomicWriteFile.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/PluginPackages/TabulaImpl/SheetImporter.h"
#include "game/Scripts/DataPersistence/FileDataHandler.h"
#include "game/Scripts/DataPersistence/GameData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <string>

#include <unistd.h>

namespace {

GameData ProfileWithPassedLevels(int levels) {
    GameData data;
    data.lastUpdated = -8584343812854775808LL;
    data.lastSaveTime = 1767225600.25;
    data.passedLevel.clear();
    for (int i = 1; i <= levels; ++i)
        data.passedLevel.push_back("LVL" + std::to_string(1000 + i).substr(1));
    data.highestLevel = data.passedLevel.back();
    data.resources["RE001"] = 123456;
    for (int i = 1; i <= 20; ++i)
        data.ballOwned.push_back("BALL" + std::to_string(1000 + i).substr(1));
    return data;
}

// BG_BENCH_DIR picks the folder the saves go to (default: the system's temporary folder).
std::filesystem::path BenchFolder() {
    const char* dir = std::getenv("BG_BENCH_DIR");
    std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path().string();
    return base / ("bg-bench-" + std::to_string(::getpid()));
}

double ThreadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A full save: serialize, scramble, write the new bytes over the spare file, flush them to the disk, swap them
// into place, read back and verify, write the backup the same way, flush the folder. The time column is the
// wall clock (the flushes wait for the disk). The counters split it: `cpu_us` is the CPU time the saving
// thread spent per save outside the flushes (serialising, scrambling, verifying and every other system call,
// the kernel's part included), `flush_cpu_us` its CPU time inside them, `flush_wall_us` the wall time of the
// flushes and `flushes` their number per save. These are the saves a running game makes again and again: the
// first two saves of a profile in a run create its files and their spares (every later one writes over a
// spare), so they are made before the loop, and `first_saves_cpu_us` gives their CPU time (outside their
// flushes, per save) apart.
void BM_SaveProfileWith500PassedLevels(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    const std::filesystem::path folder = BenchFolder();
    FileDataHandler handler(folder.string(), "data.game", state.range(0) != 0);
    GameData data = ProfileWithPassedLevels(500);
    // The thread's CPU clock is read around the whole loop, not each save: a read costs a system call.
    eng::FlushTimes firstFlushes;
    eng::MeasureFlushes(&firstFlushes);
    const double first = ThreadCpuSeconds();
    for (int i = 0; i < 2; ++i) {
        ++data.interCounter;
        if (!handler.Save(data, "main"))
            state.SkipWithError("save failed");
    }
    const double firstCpu = ThreadCpuSeconds() - first - firstFlushes.cpuSeconds;
    eng::FlushTimes flushes;
    eng::MeasureFlushes(&flushes);
    const double begin = ThreadCpuSeconds();
    for (auto _ : state) {
        ++data.interCounter;
        if (!handler.Save(data, "main"))
            state.SkipWithError("save failed");
    }
    const double cpu = ThreadCpuSeconds() - begin;
    eng::MeasureFlushes(nullptr);
    using benchmark::Counter;
    state.counters["cpu_us"] = Counter((cpu - flushes.cpuSeconds) * 1e6, Counter::kAvgIterations);
    state.counters["flush_cpu_us"] = Counter(flushes.cpuSeconds * 1e6, Counter::kAvgIterations);
    state.counters["flush_wall_us"] = Counter(flushes.wallSeconds * 1e6, Counter::kAvgIterations);
    state.counters["flushes"] = Counter(static_cast<double>(flushes.calls), Counter::kAvgIterations);
    state.counters["first_saves_cpu_us"] = firstCpu * 1e6 / 2;
    state.SetLabel(state.range(0) ? "scrambled" : "plain");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveProfileWith500PassedLevels)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The part of a save that does not wait for the disk.
void BM_WriteAndReadBackProfileTextWith500PassedLevels(benchmark::State& state) {
    const GameData data = ProfileWithPassedLevels(500);
    FileDataHandler handler("unused", "data.game", true);
    std::string why;
    for (auto _ : state) {
        const std::string text = handler.EncryptDecrypt(data.ToJson());
        auto back = GameData::FromJson(handler.EncryptDecrypt(text), why);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_WriteAndReadBackProfileTextWith500PassedLevels)->Unit(benchmark::kMicrosecond);

TabulaImpl::SheetTexts LargeTables(int levels, int stages) {
    TabulaImpl::SheetTexts t;
    std::string balls = "Id,Icon,Name,Desc,Price,UnlockType,PrefabAddress,SkinName,HasTail\r\n";
    for (int i = 1; i <= 20; ++i) {
        const std::string n = std::to_string(1000 + i).substr(1);
        balls += "BALL" + n + ",BalloonIcons[Skin" + n + "],Balloon " + n + ",\"A balloon, number " + n +
                 "\"," + std::to_string(i * 100) + ",Coin,Balloon,Skin" + n + ",FALSE\r\n";
    }
    t["Balls.csv"] = balls;
    t["Protectors.csv"] = "Id,Icon,Name,Desc,Size,MoveSpeed,PrefabAddress,Price,UnlockType\r\n"
                          "PROT001,,Guard,,1.0,30,Protector,0,Free\r\n";
    std::string stageText = "Id,Icon,Name,Desc,SpeedIncrease,PrefabAddress\r\n";
    for (int s = 1; s <= stages; ++s) {
        const std::string n = std::to_string(10000 + s).substr(1);
        stageText += "STG" + n + ",,Stage " + n + ",,0.01,Stage" +
                     std::to_string(10000 + (s - 1) % 40 + 1).substr(1) + "\r\n";
    }
    t["Stages.csv"] = stageText;
    std::string levelText = "Id,Icon,Name,Desc,Speed,Gift,Stages\r\n";
    for (int l = 1; l <= levels; ++l) {
        std::string list;
        const int count = 3 + l % 8;
        for (int k = 0; k < count; ++k) {
            if (k)
                list += ',';
            list += "STG" + std::to_string(10000 + (l * 3 + k) % stages + 1).substr(1);
        }
        levelText += "LVL" + std::to_string(10000 + l).substr(1) + ",,Level " + std::to_string(l) +
                     ",,1.25," + (l % 8 == 0 ? "BALL009" : "") + ",\"" + list + "\"\r\n";
    }
    t["Levels.csv"] = levelText;
    t["Resources.csv"] = "Id,Icon,Name,Desc\r\nRE001,SpriteUI[icon_coin],Coin,\r\n";
    return t;
}

// Parse, type, resolve references and cache: the start-up work after the sheet texts are in memory.
void BM_LoadTables1000Levels3000Stages(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    const TabulaImpl::SheetTexts sheets = LargeTables(1000, 3000);
    TabulaImpl::DataManager tables;
    for (auto _ : state) {
        if (!tables.LoadSheets(sheets))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(sheets.at("Levels.csv").size() + sheets.at("Stages.csv").size()));
}
BENCHMARK(BM_LoadTables1000Levels3000Stages)->Unit(benchmark::kMillisecond);

} // namespace
