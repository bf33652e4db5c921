// ReadFileBytes: the whole of a regular file, for the asset readers (pictures, models, the
// song). Anything else at the path (a folder, a FIFO, a device) is refused before a byte is
// read: the file is opened without waiting for a writer, and its type checked on the open
// descriptor. The read is bounded by the size the file has when opened; a file that shrinks
// meanwhile gives what it still holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Files larger than this are refused (no asset comes near it).
constexpr size_t kMaxAssetFileBytes = size_t{1} << 30;

// Returns 1 with the bytes in `bytes`, or 0 with `bytes` empty.
int ReadFileBytes(const char* path, std::vector<uint8_t>& bytes);

// Why ReadFileBytes would refuse `path` before reading it ("not a regular file", the system's
// error text, ...): empty when it would read it. Checks the type before it opens anything,
// so it never opens a FIFO or a device, and reads no byte.
std::string FileProblem(const char* path);
