#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// One embedded BMP file: its numeric resource id and its bytes.
struct BitmapResource {
    unsigned id;
    const char* name;  // file name, for messages
    const std::uint8_t* data;
    std::size_t size;
};

// The bitmap resources of a program (or of a test), as embedded at build time
// by tvk_embed_bitmaps (res/EmbedBitmaps.cmake). CBitmap::LoadBitmap reads the
// current table, like the framework's current resource handle.
class BitmapResourceTable {
public:
    constexpr BitmapResourceTable() = default;
    constexpr explicit BitmapResourceTable(std::span<const BitmapResource> entries) : m_entries(entries) {}

    const BitmapResource* Find(unsigned id) const;
    std::span<const BitmapResource> Entries() const { return m_entries; }
    // True when every id is present and decodes; otherwise false, and *error
    // (when given) names each missing or damaged id.
    bool Verify(std::span<const unsigned> ids, std::string* error) const;

    // The table LoadBitmap reads; null until one is set.
    static const BitmapResourceTable* Current();
    // Returns the previous table.
    static const BitmapResourceTable* SetCurrent(const BitmapResourceTable* table);

private:
    std::span<const BitmapResource> m_entries;
};
