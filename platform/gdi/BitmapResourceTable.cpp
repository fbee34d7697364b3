/*
 * Looks up embedded bitmaps by number and keeps the one process-wide table that loading reads.
 * Verify puts each requested id through Find and then a full trial decode, so it catches damage
 * that a lookup cannot see.
 */
#include "platform/gdi/BitmapResourceTable.h"

#include "platform/gdi/BmpDecoder.h"
#include "platform/gdi/Surface.h"

#include <atomic>

namespace {
// A borrowed pointer: a table must outlive the time it is current.
std::atomic<const BitmapResourceTable*> g_current{nullptr};
}

const BitmapResource* BitmapResourceTable::Find(unsigned id) const
{
    // Searches in table order, so the first entry wins if an id occurs twice.
    for (const BitmapResource& r : m_entries)
        if (r.id == id)
            return &r;
    return nullptr;
}

bool BitmapResourceTable::Verify(std::span<const unsigned> ids, std::string* error) const
{
    std::string missing;
    std::string damaged;
    for (unsigned id : ids) {
        const BitmapResource* r = Find(id);
        if (!r) {
            missing += (missing.empty() ? "" : ", ") + std::to_string(id);
            continue;
        }
        std::string why;
        if (!BmpDecoder::Decode({r->data, r->size}, &why))
            damaged += (damaged.empty() ? "" : "; ") + std::to_string(id) + " (" + r->name + "): " + why;
    }
    if (missing.empty() && damaged.empty())
        return true;
    if (error) {
        *error = "bitmap resources";
        if (!missing.empty())
            *error += " missing: " + missing;
        if (!missing.empty() && !damaged.empty())
            *error += ";";
        if (!damaged.empty())
            *error += " damaged: " + damaged;
    }
    return false;
}

const BitmapResourceTable* BitmapResourceTable::Current() { return g_current.load(); }

const BitmapResourceTable* BitmapResourceTable::SetCurrent(const BitmapResourceTable* table)
{
    // One atomic step swaps the tables, and the caller can restore the old one later.
    return g_current.exchange(table);
}
