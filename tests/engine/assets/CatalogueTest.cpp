/*
 * Checks how catalogue files are read and which paths and folders they may point to. Some tests
 * call the Catalogue class directly with JSON text; the others write a content folder and go
 * through Assets::Init, which reads the files in its catalogue folder. A bad entry or file is
 * logged and left out while the good ones stay usable, so a false result doesn't mean an empty
 * catalogue. Assets is shared by the whole process, so tests that call Init end with Shutdown.
 */
#include "ContentFolder.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Catalogue.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

TEST(Catalogue, FilePathsMustStayInsideTheContentFolder) {
    struct Case {
        const char* path;
        bool safe;
    };
    // The rule looks at whole path segments: "..hidden" is an ordinary name, while "sprites/.." is
    // refused although it only climbs back to the content folder itself. The backslash case needs
    // its own check, since on POSIX systems a backslash is just a character in a name and the path
    // would count as one segment.
    const Case cases[] = {
        {"sprites/ui.json", true},
        {"a/./b.txt", true},
        {"..hidden/file", true}, // a name that starts with dots is still inside
        {"", false},
        {"/etc/passwd", false},
        {"../secret.txt", false},
        {"sprites/../../secret.txt", false},
        {"sprites/..", false},
        {"sprites\\..\\..\\secret.txt", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(Catalogue::IsSafeRelativePath(c.path, why), c.safe) << c.path;
        // The reason is filled in exactly when the path is refused, so callers can print it as it
        // is.
        EXPECT_EQ(why.empty(), c.safe) << c.path;
    }
}

TEST(Catalogue, BadEntriesAreLoggedWithFileAndAddressAndLeftOut) {
    LogCapture log;
    Catalogue catalogue;
    // One bad entry is enough for false, even though Good is kept and can be found.
    const bool ok = catalogue.AddFile("catalogue/ui.json", R"({
        "Good": {"kind": "text", "file": "a.txt", "labels": ["x", 3]},
        "Up": {"kind": "text", "file": "../outside.txt"},
        "Abs": {"kind": "text", "file": "/etc/passwd"},
        "NoKind": {"file": "a.txt"},
        "Number": 7,
        "Sheet[part]": {"kind": "text", "file": "a.txt"},
        "FileNumber": {"kind": "text", "file": 5},
        "Good": {"kind": "json", "file": "b.json"}
    })");
    EXPECT_FALSE(ok);
    EXPECT_EQ(catalogue.Addresses(), std::vector<std::string>{"Good"});
    // The first entry of a repeated address is kept; its good label survives a bad one.
    EXPECT_EQ(catalogue.Find("Good")->kind, "text");
    EXPECT_EQ(catalogue.Find("Good")->labels, std::vector<std::string>{"x"});

    const char* expected[] = {
        "catalogue/ui.json: address 'Good': is written twice in this file",
        "catalogue/ui.json: address 'Good': a label must be a non-empty string; 3 ignored",
        "catalogue/ui.json: address 'Up': the file path \"../outside.txt\" leaves the content folder",
        "catalogue/ui.json: address 'Abs': the file path \"/etc/passwd\" is absolute",
        "catalogue/ui.json: address 'NoKind': \"kind\" must be a non-empty string",
        "catalogue/ui.json: address 'Number': the entry must be an object",
        "catalogue/ui.json: address 'Sheet[part]': brackets are kept for sub-assets",
        "catalogue/ui.json: address 'FileNumber': \"file\" must be a string",
    };
    for (const char* line : expected)
        EXPECT_TRUE(log.Contains(LogLevel::Error, line)) << line;
    // Eight lines in all: two for Good and one for each of the six refused entries. The exact
    // count also catches an entry that is reported twice.
    EXPECT_EQ(log.Count(LogLevel::Error), static_cast<int>(std::size(expected)));
}

TEST(Catalogue, AnAddressInTwoFilesIsReportedWithBothAndTheFirstFileWins) {
    ContentFolder content;
    content.Write("a.txt", "from a");
    content.Write("b.txt", "from b");
    content.Write("catalogue/audio.json", R"({"Click": {"kind": "text", "file": "a.txt"}})");
    content.Write(
        "catalogue/ui.json",
        R"({"Click": {"kind": "text", "file": "b.txt"}, "Other": {"kind": "text", "file": "b.txt"}})");
    content.Write("catalogue/broken.json", R"({"Lost": )");
    content.Write("catalogue/notes.txt", "not a catalogue file");

    LogCapture log;
    // False reports the problems, but the catalogue stays loaded, as the lookups below show.
    EXPECT_FALSE(Assets::Init(content.root));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "catalogue/ui.json: address 'Click': is already in catalogue/audio.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "catalogue/broken.json: is not valid JSON"));
    // One error for the repeated Click and one for broken.json; notes.txt is passed over without a
    // word because it isn't a .json file.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // Only the repeated entry of ui.json is dropped; Other from the same file stays.
    EXPECT_EQ(Assets::Addresses(), (std::vector<std::string>{"Click", "Other"}));
    EXPECT_EQ(Assets::LoadSync<TextAsset>("Click")->text, "from a");
    Assets::Shutdown();
}

TEST(Catalogue, ALinkInsideTheContentFolderCannotReachOutside) {
    ContentFolder content;
    ContentFolder outside("outside"); // standing for the rest of the disk
    outside.Write("secret.txt", "keep out");
    std::filesystem::create_directory_symlink(outside.root, content.root / "link");
    // The path has no ".." and isn't absolute, so the check on its text accepts it and Init
    // succeeds. Only following the link when the file is loaded shows that it ends outside the
    // folder.
    content.Write("catalogue/x.json", R"({"Secret": {"kind": "text", "file": "link/secret.txt"}})");

    ASSERT_TRUE(Assets::Init(content.root));
    // Starts after Init, so the error found below comes from the load.
    LogCapture log;
    EXPECT_EQ(Assets::LoadSync("Secret"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "outside the content folder"));
    Assets::Shutdown();
}

TEST(Catalogue, AMissingCatalogueFolderIsReported) {
    LogCapture log;
    EXPECT_FALSE(Assets::Init("/nonexistent/content"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no folder /nonexistent/content/catalogue"));
    EXPECT_TRUE(Assets::Addresses().empty());
    // Shutdown is also called after an Init that failed.
    Assets::Shutdown();
}

TEST(Catalogue, TheContentFolderComesFromTheFlagThenTheEnvironment) {
    const char* saved = std::getenv("BG_CONTENT_DIR");
    // Copied at once, because the pointer from getenv may no longer be valid after the variable is
    // changed. An unset variable is told apart later by the null pointer, not by the empty copy.
    const std::string savedValue = saved ? saved : "";
    ::setenv("BG_CONTENT_DIR", "/from/env", 1);
    // The variable is set at this point, so this shows that the flag wins over it.
    EXPECT_EQ(Assets::ResolveContentDir("/from/flag"), "/from/flag");
    EXPECT_EQ(Assets::ResolveContentDir(), "/from/env");
    ::unsetenv("BG_CONTENT_DIR");
    // Built from the source tree, the tree's own content folder is used.
    EXPECT_EQ(Assets::ResolveContentDir(), std::filesystem::path(BG_SOURCE_DIR) / "content");
    // Puts the caller's value back for later tests in the same process; if there was none, the
    // variable stays unset. The checks above are EXPECT rather than ASSERT, so a failure doesn't
    // skip this step.
    if (saved)
        ::setenv("BG_CONTENT_DIR", savedValue.c_str(), 1);
}

} // namespace
