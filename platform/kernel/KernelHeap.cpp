/*
 * Turns an injected fault or a failed allocation into null; zero bytes still yields a one-byte
 * block.
 */
#include "platform/kernel/KernelHeap.h"

#include "platform/kernel/KernelFaults.h"

#include <new>

std::unique_ptr<std::byte[]> KernelHeap::Allocate(std::size_t bytes)
{
    if (KernelFaults::Consume(KernelFaults::Call::Allocate))
        return nullptr;
    return std::unique_ptr<std::byte[]>(new (std::nothrow) std::byte[bytes == 0 ? 1 : bytes]());
}
