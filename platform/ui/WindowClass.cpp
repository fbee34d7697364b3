/*
 * Keeps one table of window classes for the whole process, found by name without regard to case
 * and guarded by a mutex. Each class sits in its own heap allocation and is never removed, so the
 * pointers handed out by registering or finding stay good while other classes come and go.
 */
#include "platform/ui/WindowClass.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace {

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    }
};

struct Registry {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<WindowClass>, NoCase> classes;
};

Registry& Classes()
{
    static Registry r;
    return r;
}

}  // namespace

const WindowClass* WindowClassRegistry::Register(WindowClass cls)
{
    Registry& r = Classes();
    std::lock_guard guard(r.lock);
    auto& slot = r.classes[cls.name];
    if (slot) {
        *slot = std::move(cls);  // keep the address: windows point at it
    } else {
        slot = std::make_unique<WindowClass>(std::move(cls));
    }
    return slot.get();
}

const WindowClass* WindowClassRegistry::Find(std::string_view name)
{
    Registry& r = Classes();
    std::lock_guard guard(r.lock);
    auto it = r.classes.find(std::string(name));
    return it == r.classes.end() ? nullptr : it->second.get();
}

std::string AfxRegisterWndClass(UINT classStyle, const void*, HBRUSH background, const void*)
{
    // The name is built from the style and the background alone, so calls that agree on both share
    // one class: style 8 with no background gives "Afx:8:0" each time.
    std::string name =
        "Afx:" + std::to_string(classStyle) + ":" + std::to_string(reinterpret_cast<std::uintptr_t>(background));
    if (!WindowClassRegistry::Find(name)) {
        WindowClassRegistry::Register({name, classStyle, background, nullptr});
    }
    return name;
}
