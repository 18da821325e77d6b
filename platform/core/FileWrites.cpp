/*
 * Saves a file by writing a temporary copy, flushing it and renaming it over the target. The steps
 * must keep this order, because the rename is what makes the new content visible.
 */
#include "platform/core/FileWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace hs {

namespace {
std::string ErrnoText() { return std::strerror(errno); }
}  // namespace

long FileWrites::Write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

FileWrites& FileWrites::System() {
    static FileWrites system;
    return system;
}

bool ReplaceFileDurably(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                        FileWrites& writes) {
    std::error_code ec;
    // A bare file name has an empty parent, which create_directories and open cannot use.
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    // Staying in the same folder keeps the rename within one file system, where it can replace the
    // target in one step.
    auto temp = target;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open " + temp.string() + ": " + ErrnoText();
        return false;
    }
    auto fail = [&](std::string what) {
        // Reads errno before close and unlink, which may overwrite it.
        error = std::move(what) + ": " + ErrnoText();
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // A write may take only part of the data, so the loop moves on by what was accepted.
    while (left > 0) {
        long n = writes.Write(fd, data, left);
        if (n < 0) {
            // Interrupted by a signal before any byte was written, so the same range is tried
            // again.
            if (errno == EINTR) continue;
            return fail("cannot write " + temp.string());
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("cannot flush " + temp.string());
    // Does not use fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        error = "cannot close " + temp.string() + ": " + ErrnoText();
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = "cannot replace " + target.string() + ": " + ErrnoText();
        ::unlink(temp.c_str());
        return false;
    }
    // The target is already replaced, so a failure to open or sync the folder is not reported.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace hs
