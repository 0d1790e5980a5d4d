#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

#include "common/file_io.h"

// What reading and writing files share: a descriptor's lifetime, and the
// error that names the file and the system's reason.

[[noreturn]] inline void Fail(std::string_view what, const std::string& path, std::string_view reason)
{
    throw FileError(FileFailure(what, path, reason));
}

[[noreturn]] inline void Fail(std::string_view what, const std::string& path, int error)
{
    Fail(what, path, std::strerror(error));
}

// Closes a descriptor on every path out of a scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, reporting the error that a deferred write may only show here.
    int Close()
    {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};
