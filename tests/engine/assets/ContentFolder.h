#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

/// A throw-away content folder for one test: files are written into it, and it is removed afterwards.
class ContentFolder {
public:
    /// `tag` tells apart two folders of one test.
    explicit ContentFolder(const std::string& tag = "content") {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        root = std::filesystem::temp_directory_path() /
               ("bg-assets-" + std::to_string(::getpid()) + "-" + name + "-" + tag);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "catalogue");
    }
    ~ContentFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    /// Writes `text` to a file under the folder, making its folders.
    void Write(const std::string& relative, const std::string& text) const {
        const auto path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path root;
};
