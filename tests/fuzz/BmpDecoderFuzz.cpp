// The bitmap decoder over any bytes: a picture within the size limit, or
// a refusal that says why.
#include "platform/gdi/BmpDecoder.h"
#include "platform/gdi/Surface.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    std::shared_ptr<Surface> surface = BmpDecoder::Decode(std::span<const std::uint8_t>(data, size), &error);
    if (!surface) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (surface->Width() < 1 || surface->Height() < 1 || surface->Width() > BmpDecoder::kMaxSide ||
        surface->Height() > BmpDecoder::kMaxSide)
        std::abort();
    if (surface->Pixels().size() != std::size_t(surface->Width()) * std::size_t(surface->Height()))
        std::abort();
    return 0;
}
