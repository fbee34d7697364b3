#pragma once

#include "platform/ui/UiTypes.h"

#include <string>
#include <string_view>

class CCmdTarget;

// Asks the command's update handler for its state. Menus and the menu bar
// subclass it to record what the handler says.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetText(std::string_view text);

    // Runs the update handler reached from target; without one, the command
    // is disabled when disableIfNoHandler is set and nobody handles it.
    void DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    bool m_bEnabled = true;
    bool m_bEnableChanged = false;
    int m_nCheck = 0;
    std::string m_text;
    bool m_bTextChanged = false;
};
