/*
 * Creates, loads and releases the pixel surface behind a bitmap. Resource and file loading both
 * end in LoadBmp, which hands the bytes to the decoder, and each outer step puts its own context
 * in front of the message left in m_error. The surface is replaced only after success, so a failed
 * load or creation leaves the earlier pixels in place.
 */
#include "platform/gdi/Bitmap.h"

#include "platform/gdi/BitmapResourceTable.h"
#include "platform/gdi/BmpDecoder.h"
#include "platform/gdi/Surface.h"

#include <fstream>
#include <iterator>
#include <vector>

bool CBitmap::Fail(std::string what)
{
    m_error = std::move(what);
    return false;
}

bool CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) { return CreateBitmap(width, height); }

bool CBitmap::CreateBitmap(int width, int height)
{
    if (width <= 0 || height <= 0 || width > BmpDecoder::kMaxSide || height > BmpDecoder::kMaxSide)
        return Fail("bitmap size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
    m_surface = std::make_shared<Surface>(width, height, 0);
    m_error.clear();
    return true;
}

bool CBitmap::LoadBitmap(unsigned id)
{
    const BitmapResourceTable* table = BitmapResourceTable::Current();
    if (!table)
        return Fail("no bitmap resources are installed (bitmap " + std::to_string(id) + ")");
    const BitmapResource* res = table->Find(id);
    if (!res)
        return Fail("bitmap resource " + std::to_string(id) + " is missing");
    // LoadBmp has already stored the decoder's message in m_error. The longer text is built from
    // it before Fail overwrites it, so the outermost context reads first.
    if (!LoadBmp({res->data, res->size}))
        return Fail("bitmap resource " + std::to_string(id) + " (" + res->name + "): " + m_error);
    return true;
}

bool CBitmap::LoadBmp(std::span<const std::uint8_t> bytes)
{
    std::string error;
    auto surface = BmpDecoder::Decode(bytes, &error);
    if (!surface)
        return Fail(error);
    m_surface = std::move(surface);
    m_error.clear();
    return true;
}

bool CBitmap::LoadBmpFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(path.string() + ": cannot be opened");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return Fail(path.string() + ": read error");
    // An empty file gets this far with no bytes and is refused by the decoder as too short.
    if (!LoadBmp(bytes))
        return Fail(path.string() + ": " + m_error);
    return true;
}

bool CBitmap::Attach(std::shared_ptr<Surface> surface)
{
    if (!surface)
        return Fail("no surface to attach");
    m_surface = std::move(surface);
    m_error.clear();
    return true;
}

bool CBitmap::DeleteObject()
{
    // Gives up only this object's share of the surface; m_error keeps its last message.
    const bool was = m_surface != nullptr;
    m_surface.reset();
    return was;
}

int CBitmap::GetBitmap(BITMAP* bm) const
{
    if (!bm || !m_surface)
        return 0;
    bm->bmType = 0;
    bm->bmWidth = m_surface->Width();
    bm->bmHeight = m_surface->Height();
    // Four bytes a pixel without padding, so a width of 10 reports 40.
    bm->bmWidthBytes = m_surface->Width() * 4;
    bm->bmPlanes = 1;
    bm->bmBitsPixel = 32;
    bm->bmBits = nullptr;
    return static_cast<int>(sizeof(BITMAP));
}

CSize CBitmap::GetSize() const
{
    if (!m_surface)
        return {};
    return {m_surface->Width(), m_surface->Height()};
}
