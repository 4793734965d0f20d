#include "StorageFolder.h"

#include "engine/storage/DataFolderLock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

using namespace eng;

// Locks are per open lock file, so two in one process keep each other out as two processes do.
TEST(DataFolderLock, OneHolderAtATimeAndTheOtherIsToldWho) {
    StorageFolder folder;
    DataFolderLock first, second;
    std::string error;
    ASSERT_TRUE(first.Acquire(folder.root, error)) << error;
    EXPECT_TRUE(first.Held());

    EXPECT_FALSE(second.Acquire(folder.root, error));
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(error, "the game is already running with the data folder " + folder.root.string() + " (process " +
                         std::to_string(::getpid()) + ")");

    first.Release();
    error.clear();
    EXPECT_TRUE(second.Acquire(folder.root, error)) << error;
    EXPECT_TRUE(second.Held());
}

// A folder where no lock file can be made does not stop the game: it runs unlocked.
TEST(DataFolderLock, NoLockFileMeansUnlockedNotRefused) {
    StorageFolder folder;
    DataFolderLock lock;
    std::string error;
    EXPECT_TRUE(lock.Acquire(folder / "no-such-folder", error));
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(error.empty());
}
