#pragma once

#include <cstddef>
#include <memory>

// Memory from the kernel's heap: a failed allocation is a null pointer, not
// an exception, as the code above the kernel expects.
class KernelHeap {
public:
    // Zero-filled; null when the memory cannot be had.
    static std::unique_ptr<std::byte[]> Allocate(std::size_t bytes);
};
