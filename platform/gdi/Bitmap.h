#pragma once

#include "platform/gdi/Size.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

class CDC;
class Surface;

// What GetBitmap reports of a bitmap.
struct BITMAP {
    std::int32_t bmType;
    std::int32_t bmWidth;
    std::int32_t bmHeight;
    std::int32_t bmWidthBytes;
    std::uint16_t bmPlanes;
    std::uint16_t bmBitsPixel;
    void* bmBits;
};

// A 32-bit XRGB bitmap. Its pixels live in a Surface that a device context
// keeps alive while the bitmap is selected, so deleting a selected bitmap
// never leaves the context drawing into freed memory.
// Failures return false and are described by LastError().
class CBitmap {
public:
    CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    CBitmap(CBitmap&&) noexcept = default;
    CBitmap& operator=(CBitmap&&) noexcept = default;

    // A black bitmap of width x height (every context draws XRGB, so dc only
    // has to be valid, or null for the screen).
    bool CreateCompatibleBitmap(CDC* dc, int width, int height);
    bool CreateBitmap(int width, int height);
    // Loads the bitmap resource id from the current resource table.
    bool LoadBitmap(unsigned id);
    // Decodes an 8-bit palette BMP file held in memory or on disk.
    bool LoadBmp(std::span<const std::uint8_t> bytes);
    bool LoadBmpFile(const std::filesystem::path& path);
    // Takes over an existing surface (a copy of the screen, a decoded PNG).
    bool Attach(std::shared_ptr<Surface> surface);

    bool DeleteObject();
    const void* GetSafeHandle() const { return m_surface ? this : nullptr; }

    // Fills *bm (type 0, one plane, 32 bits a pixel); 0 when not created.
    int GetBitmap(BITMAP* bm) const;
    CSize GetSize() const;

    const std::shared_ptr<Surface>& GetSurface() const { return m_surface; }
    const std::string& LastError() const { return m_error; }

private:
    bool Fail(std::string what);

    std::shared_ptr<Surface> m_surface;
    std::string m_error;
};
