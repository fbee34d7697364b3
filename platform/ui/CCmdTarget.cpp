/*
 * Finds the handler for a message by walking from the object's own map through its base maps,
 * which end at the empty one here. OnCmdMsg uses that search for commands and either calls the
 * handler or, given info, only names the target.
 */
#include "platform/ui/CCmdTarget.h"

const CRuntimeClass CCmdTarget::classCCmdTarget = {"CCmdTarget", nullptr, nullptr};
const CRuntimeClass* CCmdTarget::GetRuntimeClass() const { return &classCCmdTarget; }

const MessageMap* CCmdTarget::GetThisMessageMap()
{
    // The null handler ends a table, so this one has no rows.
    static const MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message, int code, UINT id) const
{
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* e = map->entries; e->handler; ++e) {
            if (e->message != message)
                continue;
            if (message == WM_COMMAND || message == WM_NOTIFY) {
                // Commands must also match the code and the id range: a row from 100 to 110 takes
                // 105 but not 111.
                if (e->code == code && id >= e->id && id <= e->lastId)
                    return e;
            } else {
                return e;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* info)
{
    const MessageMapEntry* e = FindMessageEntry(WM_COMMAND, nCode, nID);
    if (!e)
        return FALSE;
    if (info) {
        info->pTarget = this;
        return TRUE;
    }
    e->handler(this, nID, reinterpret_cast<LPARAM>(extra));
    return TRUE;
}
