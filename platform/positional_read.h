#pragma once
// Reading a file by offset (pread): a reader that jumps about pays one system call per read and
// none per seek, and no buffer of the C library is thrown away on the way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace platform {

// Opens path (in the player's code page) for reading; the descriptor, or -1 with errno set.
int OpenForReading(const std::string& path);
// As OpenForReading, for a regular file (or a link to one) only: anything else (a FIFO, which
// is not waited for, a folder, a device) is closed again and gives -1 with errno EINVAL. The
// type is asked of the open descriptor, so the path is walked once. With size, the file's size
// as that look saw it is stored there.
int OpenRegularFileForReading(const std::string& path, uint64_t* size = nullptr);
// Up to n bytes at offset, retried when a signal interrupts; the count (0 at the end), or -1
// with errno set (ESPIPE for a pipe, EISDIR for a folder).
long ReadAt(int fd, uint64_t offset, void* buffer, size_t n);
// The size of the open file; nothing when it cannot be read.
std::optional<uint64_t> DescriptorSize(int fd);
// A standard stream over the descriptor, which it then owns; null (and the descriptor closed)
// when none can be made.
std::FILE* StreamFromDescriptor(int fd, const char* mode);
void CloseDescriptor(int fd);

}  // namespace platform
