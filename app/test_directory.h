/*
 * Gives each test a temporary directory named from the process id and the test's name. It is
 * emptied before use and removed when the object is destroyed. Copying is deleted, so only one
 * object removes the directory.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/byte_array.h"
#include "common/file_io.h"

// A fresh directory for one test, removed again when the test ends.
class TestDirectory {
public:
    // Needs a test to be running, since the name is read from the current test's info.
    TestDirectory()
        : path_(std::filesystem::temp_directory_path() /
                ("quorble-app-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        // Removing first clears anything left by an earlier run with the same process id and test
        // name.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestDirectory() { std::filesystem::remove_all(path_); }
    TestDirectory(const TestDirectory&) = delete;
    TestDirectory& operator=(const TestDirectory&) = delete;

    // With the separator at the end, as the directory part of a path has it.
    std::string Directory() const { return path_.string() + "/"; }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

    std::string Write(const std::string& name, const QZByteArray& bytes) const
    {
        // Gives back the full path written, ready to load.
        WriteFileAtomically(Path(name), bytes);
        return Path(name);
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        // The directory's iteration order is unspecified, so the names are sorted for comparison.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};
