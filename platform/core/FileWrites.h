#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace hs {

// The call through which a durable save hands its bytes to a file. The
// system's is the default; a test passes one that stops at a chosen byte,
// to show what a save cut short there (a kill, a full disk) leaves behind.
class FileWrites {
public:
    virtual ~FileWrites() = default;
    // As ::write: how many bytes were written, or -1 with errno set.
    virtual long Write(int fd, const void* data, std::size_t size);

    static FileWrites& System();
};

// Replaces `target` with `bytes` through a temporary file beside it that is
// flushed to the disk and renamed over it, then syncs the folder so the
// rename holds: an end at any moment leaves the old file or the new one,
// never a torn one. A failure says why in `error`, removes the temporary
// file and leaves `target` as it was.
bool ReplaceFileDurably(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                        FileWrites& writes = FileWrites::System());

}  // namespace hs
