#pragma once

#include "platform/ui/UiTypes.h"

#include <span>
#include <string>

// The program's resources other than bitmaps, kept as tables in code:
// dialog templates, menus, accelerator tables and strings. The window system
// reads the current set, as the framework reads the module's resources.

struct DialogItemTemplate {
    int id;
    const char* className;  // "BUTTON", "EDIT", "STATIC", "msctls_updown32"
    const char* text;
    DWORD style;
    short x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
    UINT id;
    const char* caption;
    DWORD style;
    const char* fontFace;  // with DS_SETFONT
    int pointSize;
    short x, y, cx, cy;  // dialog units
    std::span<const DialogItemTemplate> items;
};

// Menu item flags.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

struct MenuItemTemplate {
    const char* text;
    UINT id;  // 0 for pop-ups and separators
    UINT flags;
    std::span<const MenuItemTemplate> popup;  // the items of a pop-up
};

struct MenuTemplate {
    UINT id;
    std::span<const MenuItemTemplate> items;  // the top level
};

// Accelerator flags.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;

struct AcceleratorEntry {
    BYTE flags;
    WORD key;  // virtual key with FVIRTKEY
    WORD command;
};

struct AcceleratorTable {
    UINT id;
    std::span<const AcceleratorEntry> entries;
};

struct StringEntry {
    UINT id;
    const char* text;
};

class ResourceTables {
public:
    constexpr ResourceTables() = default;
    constexpr ResourceTables(std::span<const DialogTemplate* const> dialogs, std::span<const MenuTemplate* const> menus,
                             std::span<const AcceleratorTable* const> accelerators,
                             std::span<const StringEntry> strings)
        : m_dialogs(dialogs), m_menus(menus), m_accelerators(accelerators), m_strings(strings)
    {
    }

    const DialogTemplate* FindDialog(UINT id) const;
    const MenuTemplate* FindMenu(UINT id) const;
    const AcceleratorTable* FindAccelerators(UINT id) const;
    // False when there is no such string.
    bool FindString(UINT id, std::string* text) const;

    // The set the window system reads; an empty set until one is given.
    static const ResourceTables& Current();
    // Returns the previous set; null restores the empty one.
    static const ResourceTables* SetCurrent(const ResourceTables* tables);

private:
    std::span<const DialogTemplate* const> m_dialogs;
    std::span<const MenuTemplate* const> m_menus;
    std::span<const AcceleratorTable* const> m_accelerators;
    std::span<const StringEntry> m_strings;
};

// A string of the current resources; empty when missing.
std::string LoadResourceString(UINT id);
