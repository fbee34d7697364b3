#pragma once

#include "platform/ui/UiTypes.h"
#include "platform/ui/WindowProcedure.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A registered window class: name, class styles (CS_DBLCLKS makes double
// taps arrive as WM_LBUTTONDBLCLK), background brush and the factory of its
// built-in behaviour.
struct WindowClass {
    std::string name;
    UINT style = 0;
    HBRUSH background = nullptr;
    std::function<std::unique_ptr<WindowProcedure>()> makeProcedure;
};

class WindowClassRegistry {
public:
    // Replaces a class of the same name (names compare without case).
    static const WindowClass* Register(WindowClass cls);
    static const WindowClass* Find(std::string_view name);
};

// Registers a plain class with these styles under a name of its own, as the
// framework does for windows that need double taps or a background.
std::string AfxRegisterWndClass(UINT classStyle, const void* cursor = nullptr, HBRUSH background = nullptr,
                                const void* icon = nullptr);
