#include "StorageFolder.h"

#include "engine/storage/AtomicWriteFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
// never a mix and never a short file.
TEST(AtomicWriteFile, AKilledWriterLeavesTheOldOrTheNewContent) {
    StorageFolder folder;
    const auto file = folder / "prefs.json";
    const std::string contentA(4 << 20, 'a');
    const std::string contentB(4 << 20, 'b');
    std::string error;
    ASSERT_TRUE(AtomicWriteFile(file, contentA, error)) << error;

    for (int round = 0; round < 6; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string childError;
            for (int i = 0;; ++i)
                AtomicWriteFile(file, (i % 2) ? contentA : contentB, childError);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const std::string now = ReadAll(file);
        EXPECT_TRUE(now == contentA || now == contentB)
            << "round " << round << ": " << now.size() << " bytes";
    }
}

} // namespace
