#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/byte_array.h"
#include "common/file_io.h"

// A fresh folder for one test, named after it and the process, removed again
// with everything in it when the test ends.
class TestDirectory {
public:
    TestDirectory()
        : root_(std::filesystem::temp_directory_path() /
                ("quorble-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~TestDirectory()
    {
        // A test may have taken its own write permission away.
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TestDirectory(const TestDirectory&) = delete;
    TestDirectory& operator=(const TestDirectory&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // With the separator at the end, as the directory part of a path has it.
    std::string Directory() const { return root_.string() + "/"; }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }

    std::string Write(const std::string& name, std::string_view bytes) const
    {
        WriteFileAtomically(Path(name), bytes);
        return Path(name);
    }
    std::string Write(const std::string& name, const QZByteArray& bytes) const
    {
        WriteFileAtomically(Path(name), bytes);
        return Path(name);
    }

    // The names of the entries in the folder itself, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path root_;
};
