#include "StorageFolder.h"

#include "engine/storage/AtomicWriteFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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
