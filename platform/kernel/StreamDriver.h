#pragma once

#include <cstdint>

// A stream driver as the registry calls it. One driver object serves every
// handle opened on its device; calls may come from several threads at once.
class StreamDriver {
public:
    virtual ~StreamDriver() = default;

    // A handle is being opened; false refuses it.
    virtual bool Open(std::uint32_t access, std::uint32_t share) = 0;
    // A handle that Open accepted is being closed.
    virtual void Close() = 0;
    // The I/O control call. Either buffer may be null with size 0; the
    // driver may write into both. *returned is the count of bytes produced.
    virtual bool IoControl(std::uint32_t code, void* in, std::uint32_t inBytes, void* out, std::uint32_t outBytes,
                           std::uint32_t* returned) = 0;
};
