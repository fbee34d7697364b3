#pragma once

#include <cstddef>
#include <cstdint>

// Makes the file system run out of space, so that tests can reach the
// full-disk paths of code above the files: once the room given is used up,
// a write stores what fits and fails with "No space left on device". Nothing
// fails unless a test asks.
class FileFaults {
public:
    // Writes of every file may store `bytes` more in all.
    static void LimitSpace(std::int64_t bytes);
    // Room again, without limit.
    static void Clear();
    // How many of `count` bytes a write may store now; takes them from the room.
    static std::size_t Take(std::size_t count);
};
