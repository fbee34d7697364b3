/*
 * Finds dialogs, menus, accelerator tables and strings by id in whichever resource set is current.
 * The current set is one atomic pointer, so a swap is seen whole by other threads. Each search is
 * linear and the first entry with the id wins.
 */
#include "platform/ui/ResourceTables.h"

#include <atomic>

namespace {
const ResourceTables kEmpty;
// Borrowed, not owned: nothing here deletes a set, so it must stay alive while it is current.
std::atomic<const ResourceTables*> g_current{nullptr};
}  // namespace

const DialogTemplate* ResourceTables::FindDialog(UINT id) const
{
    for (const DialogTemplate* d : m_dialogs) {
        if (d->id == id)
            return d;
    }
    return nullptr;
}

const MenuTemplate* ResourceTables::FindMenu(UINT id) const
{
    for (const MenuTemplate* m : m_menus) {
        if (m->id == id)
            return m;
    }
    return nullptr;
}

const AcceleratorTable* ResourceTables::FindAccelerators(UINT id) const
{
    for (const AcceleratorTable* a : m_accelerators) {
        if (a->id == id)
            return a;
    }
    return nullptr;
}

// Leaves *text alone on a miss, which is why LoadResourceString then returns its fresh, empty
// string.
bool ResourceTables::FindString(UINT id, std::string* text) const
{
    for (const StringEntry& s : m_strings) {
        if (s.id == id) {
            *text = s.text;
            return true;
        }
    }
    return false;
}

const ResourceTables& ResourceTables::Current()
{
    const ResourceTables* t = g_current.load();
    return t ? *t : kEmpty;
}

const ResourceTables* ResourceTables::SetCurrent(const ResourceTables* tables) { return g_current.exchange(tables); }

std::string LoadResourceString(UINT id)
{
    std::string s;
    ResourceTables::Current().FindString(id, &s);
    return s;
}
