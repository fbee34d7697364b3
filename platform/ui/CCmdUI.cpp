/*
 * Holds one command's state while its update handler is asked about it; DoUpdate clears
 * m_bEnableChanged first, so that a choice made through Enable wins over the fallback that
 * disables unhandled commands.
 */
#include "platform/ui/CCmdUI.h"

#include "platform/ui/CCmdTarget.h"

void CCmdUI::Enable(BOOL on)
{
    m_bEnabled = on != FALSE;
    m_bEnableChanged = true;
}

void CCmdUI::SetCheck(int check) { m_nCheck = check; }

void CCmdUI::SetText(std::string_view text)
{
    m_text = text;
    m_bTextChanged = true;
}

void CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    m_bEnableChanged = false;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
}
