#include "StorageFolder.h"

#include "engine/storage/AtomicWriteFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

using namespace eng;

namespace {

TEST(AtomicWriteFile, ReplacesTheFileAndLeavesNothingElse) {
    StorageFolder folder;
    const auto file = folder / "save.json";
    std::string error;
    ASSERT_TRUE(AtomicWriteFile(file, "first", error)) << error;
    ASSERT_TRUE(AtomicWriteFile(file, std::string("second\0with a NUL", 17), error)) << error;
    EXPECT_EQ(ReadAll(file), std::string("second\0with a NUL", 17));
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"save.json"});
}

TEST(AtomicWriteFile, AFailedWriteLeavesTheTargetAsItWasAndSaysWhy) {
    StorageFolder folder;
    std::string error;

    // The target is a folder with a file in it: the rename cannot replace it.
    const auto blocked = folder / "blocked";
    std::filesystem::create_directories(blocked);
    WriteAll(blocked / "inside.txt", "untouched");
    EXPECT_FALSE(AtomicWriteFile(blocked, "new", error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(blocked / "inside.txt"), "untouched");

    // The folder does not exist: nothing can be created.
    error.clear();
    EXPECT_FALSE(AtomicWriteFile(folder / "no-such-folder" / "save.json", "new", error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(AtomicWriteFile("", "new", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"blocked"});
}

// A link planted where the temporary file goes must not carry the bytes to its target: not to a file that
// exists (overwritten) and not to a name that does not (created).
TEST(AtomicWriteFile, NeverWritesThroughALinkAtTheTemporaryName) {
    StorageFolder folder;
    const auto file = folder / "save.json";
    const auto victim = folder / "victim.txt";
    const auto absent = folder / "absent.txt";
    WriteAll(victim, "keep me");
    const auto toVictim = folder / "save.json.tmp-link1";
    const auto toAbsent = folder / "save.json.tmp-link2";
    std::filesystem::create_symlink(victim, toVictim);
    std::filesystem::create_symlink(absent, toAbsent);

    for (const auto& link : {toVictim, toAbsent}) {
        std::string error;
        EXPECT_FALSE(atomic_write_detail::WriteThrough(file, link, "secret", error)) << link;
        EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    }
    EXPECT_EQ(ReadAll(victim), "keep me");
    EXPECT_FALSE(std::filesystem::exists(absent));
    EXPECT_FALSE(std::filesystem::exists(file));

    // The names an older writer used (a fixed ".tmp", or the process id and a count) are no obstacle
    // either: the write goes through a name of its own and the planted links are left alone.
    std::filesystem::create_symlink(victim, folder / "save.json.tmp");
    for (int n = 0; n < 8; ++n)
        std::filesystem::create_symlink(
            victim, folder / (AtomicWriteTempPrefix(file) + std::to_string(::getpid()) + "-" + std::to_string(n)));
    std::string error;
    ASSERT_TRUE(AtomicWriteFile(file, "saved", error)) << error;
    EXPECT_EQ(ReadAll(file), "saved");
    EXPECT_EQ(ReadAll(victim), "keep me");
    EXPECT_EQ(folder.Files().size(), 13u); // the save, the victim and the eleven links: no temporary file
}

// Something already under a name is never replaced: the next free number is taken.
TEST(AtomicWriteFile, RenameToFreeNameKeepsWhatIsThere) {
    StorageFolder folder;
    const std::string base = (folder / "save.damaged").string();
    std::vector<std::filesystem::path> chosen;
    for (const char* content : {"one", "two", "three"}) {
        WriteAll(folder / "save", content);
        std::filesystem::path kept;
        std::string error;
        ASSERT_TRUE(RenameToFreeName(folder / "save", base, kept, error)) << error;
        chosen.push_back(kept);
    }
    EXPECT_EQ(chosen, (std::vector<std::filesystem::path>{base, base + "-2", base + "-3"}));
    EXPECT_EQ(ReadAll(base), "one");
    EXPECT_EQ(ReadAll(base + "-2"), "two");
    EXPECT_EQ(ReadAll(base + "-3"), "three");

    std::filesystem::path kept;
    std::string error;
    EXPECT_FALSE(RenameToFreeName(folder / "missing", base, kept, error));
    EXPECT_FALSE(error.empty());
}

// A process killed at a random moment while it rewrites the file leaves the old content or the new one,
// never a mix and never a short file: with AtomicWriteFile, and with AtomicFileWriter, also while it
// writes over its spare.
TEST(AtomicWriteFile, AKilledWriterLeavesTheOldOrTheNewContent) {
    for (const bool reusing : {false, true}) {
        StorageFolder folder;
        const auto file = folder / "prefs.json";
        const std::string contentA(4 << 20, 'a');
        const std::string contentB(3 << 20, 'b');
        std::string error;
        ASSERT_TRUE(AtomicWriteFile(file, contentA, error)) << error;

        for (int round = 0; round < 6; ++round) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                AtomicFileWriter writer(file);
                std::string childError;
                for (int i = 0;; ++i) {
                    const std::string& content = (i % 2) ? contentA : contentB;
                    if (reusing)
                        writer.Write(content, childError);
                    else
                        AtomicWriteFile(file, content, childError);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);

            const std::string now = ReadAll(file);
            EXPECT_TRUE(now == contentA || now == contentB)
                << (reusing ? "writer" : "AtomicWriteFile") << ", round " << round << ": " << now.size()
                << " bytes";
        }
    }
}

// The names in the folder besides `keep`.
std::vector<std::string> Others(const StorageFolder& folder, const std::string& keep) {
    std::vector<std::string> others;
    for (const std::string& name : folder.Files())
        if (name != keep)
            others.push_back(name);
    return others;
}

ino_t InodeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Rewriting a file again and again: every content reads back, whether longer, shorter, empty or the same,
// and after the first swap no file is made or removed: the file and its one spare (the content before)
// trade places.
TEST(AtomicFileWriter, RewritesInPlaceOfTwoFilesAndKeepsThePreviousContentAsTheSpare) {
    StorageFolder folder;
    const auto file = folder / "save.json";
    AtomicFileWriter writer(file);
    std::string error;
    ASSERT_TRUE(writer.Write("first", error)) << error;
    EXPECT_EQ(Others(folder, "save.json"), std::vector<std::string>{}); // nothing to keep yet
    const std::string contents[] = {"second, longer than the first", "third", "", "fifth", "fifth",
                                    std::string("sixth\0NUL", 9)};
    std::set<ino_t> inodes;
    std::string previous = "first";
    for (const std::string& content : contents) {
        ASSERT_TRUE(writer.Write(content, error)) << error;
        EXPECT_EQ(ReadAll(file), content);
        const auto others = Others(folder, "save.json");
        ASSERT_EQ(others.size(), 1u);
        EXPECT_EQ(others[0].rfind(AtomicWriteTempPrefix(file), 0), 0u) << others[0];
        EXPECT_EQ(ReadAll(folder / others[0]), previous);
        inodes.insert(InodeOf(file));
        inodes.insert(InodeOf(folder / others[0]));
        previous = content;
    }
    EXPECT_EQ(inodes.size(), 2u);

    // Clearing the leftovers takes the spare too; the next write makes a new one.
    RemoveAtomicWriteLeftovers(file);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"save.json"});
    ASSERT_TRUE(writer.Write("after the clean-up", error)) << error;
    EXPECT_EQ(ReadAll(file), "after the clean-up");
}

// Whatever replaces the spare between two writes (a link to another file, a second name of another file,
// a pipe, a folder) is neither written through nor blocks the write: a new temporary file is made. So
// whether the spare is a file the writer keeps open (it wrote it before) or one it only swapped out (a file
// that was there before it).
TEST(AtomicFileWriter, SomethingPlantedInPlaceOfTheSpareIsLeftAlone) {
    enum Plant { Symlink, HardLink, Pipe, Folder };
    for (const bool keptOpen : {true, false}) {
        for (const Plant plant : {Symlink, HardLink, Pipe, Folder}) {
            StorageFolder folder;
            const auto file = folder / "save.json";
            const auto victim = folder / "victim.txt";
            WriteAll(victim, "keep me");
            AtomicFileWriter writer(file);
            std::string error;
            // Kept open: the writer wrote the file it swaps out next; swapped out: a file that was there.
            const bool first = keptOpen ? writer.Write("one", error) : AtomicWriteFile(file, "one", error);
            ASSERT_TRUE(first) << error;
            ASSERT_TRUE(writer.Write("two", error)) << error;
            std::vector<std::string> spares;
            for (const std::string& name : Others(folder, "save.json"))
                if (name != "victim.txt")
                    spares.push_back(name);
            ASSERT_EQ(spares.size(), 1u);
            const auto spare = folder / spares[0];
            std::filesystem::remove(spare);
            switch (plant) {
            case Symlink: std::filesystem::create_symlink(victim, spare); break;
            case HardLink: std::filesystem::create_hard_link(victim, spare); break;
            case Pipe: ASSERT_EQ(::mkfifo(spare.c_str(), 0644), 0); break;
            case Folder: std::filesystem::create_directories(spare); break;
            }
            ASSERT_TRUE(writer.Write("three", error)) << (keptOpen ? "kept open, " : "swapped out, ") << "plant " << plant << ": " << error;
            EXPECT_EQ(ReadAll(file), "three") << (keptOpen ? "kept open, " : "swapped out, ") << "plant " << plant;
            EXPECT_EQ(ReadAll(victim), "keep me") << (keptOpen ? "kept open, " : "swapped out, ") << "plant " << plant;
            EXPECT_EQ(std::filesystem::symlink_status(spare).type(),
                      plant == Symlink    ? std::filesystem::file_type::symlink
                      : plant == HardLink ? std::filesystem::file_type::regular
                      : plant == Pipe     ? std::filesystem::file_type::fifo
                                          : std::filesystem::file_type::directory)
                << (keptOpen ? "kept open, " : "swapped out, ") << "plant " << plant;
        }
    }
}

// A folder in the file's place is not swapped out of the way: the write fails as AtomicWriteFile's does
// and leaves the folder and no temporary file.
TEST(AtomicFileWriter, AFolderAtThePathFailsTheWriteAndStaysAsItWas) {
    StorageFolder folder;
    const auto blocked = folder / "blocked";
    std::filesystem::create_directories(blocked);
    WriteAll(blocked / "inside.txt", "untouched");
    AtomicFileWriter writer(blocked);
    std::string error;
    EXPECT_FALSE(writer.Write("new", error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(blocked / "inside.txt"), "untouched");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"blocked"});

    AtomicFileWriter nowhere(folder / "no-such-folder" / "save.json");
    EXPECT_FALSE(nowhere.Write("new", error));
    EXPECT_FALSE(error.empty());
}

// A writer that leaves the folder flush to its caller writes over its spare only once the caller says the
// folder was flushed after the swap; a spare whose swap may not be on the disk yet is replaced by a new file.
TEST(AtomicFileWriter, TheSpareIsWrittenOverOnlyAfterTheFolderFlush) {
    for (const bool flushed : {true, false}) {
        StorageFolder folder;
        const auto file = folder / "save.json";
        const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dir, 0);
        AtomicFileWriter writer(file);
        std::string error;
        ino_t spare = 0;
        int spareKeptOpen = -1; // so that its inode number cannot be given to a new file
        for (const char* content : {"one", "two", "three", "four"}) {
            ASSERT_TRUE(writer.Write(dir, content, error, false)) << error;
            if (flushed) {
                ASSERT_TRUE(FlushFolder(dir));
                writer.FolderFlushed();
            }
            EXPECT_EQ(ReadAll(file), content);
            if (spare != 0) {
                EXPECT_EQ(InodeOf(file) == spare, flushed) << content << (flushed ? ", flushed" : "");
            }
            const auto others = Others(folder, "save.json");
            ASSERT_LE(others.size(), 1u); // an unused spare is not left behind
            if (spareKeptOpen >= 0)
                ::close(spareKeptOpen);
            spare = others.empty() ? 0 : InodeOf(folder / others[0]);
            spareKeptOpen = others.empty() ? -1 : ::open((folder / others[0]).c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (spareKeptOpen >= 0)
            ::close(spareKeptOpen);
        ::close(dir);
    }
}

// The check after a write reads the file that was put in place: it holds what was written, and anything
// done to it since (cut short, written over, made longer) shows.
TEST(AtomicFileWriter, HoldsTellsWhetherTheFileStillHoldsTheBytesWritten) {
    StorageFolder folder;
    const auto file = folder / "save.json";
    AtomicFileWriter writer(file);
    std::string error;
    std::string buffer;
    EXPECT_FALSE(writer.Holds("", buffer, error)); // nothing written yet
    struct Case {
        const char* name;
        void (*change)(const std::filesystem::path&);
        bool holds;
    };
    const Case cases[] = {
        {"untouched", [](const std::filesystem::path&) {}, true},
        {"cut short", [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 4); }, false},
        {"written over", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::in) << "X"; }, false},
        {"made longer", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::app) << "!"; }, false},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 2; ++i) { // the first write, then one over the spare
            const std::string content = std::string("content of ") + c.name + std::to_string(i);
            ASSERT_TRUE(writer.Write(content, error)) << error;
            c.change(file);
            error.clear();
            EXPECT_EQ(writer.Holds(content, buffer, error), c.holds) << c.name << " " << i;
            EXPECT_EQ(error.empty(), c.holds) << c.name << " " << i;
        }
    }
}

// The flushes of both writers are counted and timed while they are measured, and only then.
TEST(AtomicWriteFile, FlushesAreMeasuredOnRequest) {
    StorageFolder folder;
    std::string error;
    FlushTimes times;
    MeasureFlushes(&times);
    ASSERT_TRUE(AtomicWriteFile(folder / "a.json", "a", error)) << error;
    AtomicFileWriter writer(folder / "b.json");
    ASSERT_TRUE(writer.Write("b", error)) << error;
    ASSERT_TRUE(writer.Write("bb", error)) << error;
    MeasureFlushes(nullptr);
    ASSERT_TRUE(AtomicWriteFile(folder / "a.json", "aa", error)) << error;
    EXPECT_EQ(times.calls, 6u); // each write: its file, then its folder
    EXPECT_GT(times.wallSeconds, 0.0);
    EXPECT_GE(times.cpuSeconds, 0.0);
}

} // namespace
