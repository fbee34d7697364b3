#pragma once

#include "platform/ui/CCmdUI.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/RuntimeClass.h"

// The base of everything that takes commands: windows, documents, the
// application. Its table and those of its bases are searched in order.
class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Handles command nID with code nCode (CN_COMMAND, CN_UPDATE_COMMAND_UI
    // with a CCmdUI* in extra, or a control notification). With info given,
    // only tells whether a handler exists.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* info);

    static const CRuntimeClass classCCmdTarget;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

    // The first row of this object's tables for a message, or null.
    const MessageMapEntry* FindMessageEntry(UINT message, int code, UINT id) const;

protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;
};
