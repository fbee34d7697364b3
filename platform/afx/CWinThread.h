#pragma once

#include "platform/kernel/Thread.h"
#include "platform/ui/CCmdTarget.h"

#include <cstdint>

using AFX_THREADPROC = UINT (*)(void* param);

constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr DWORD CREATE_SUSPENDED = 0x4;

// A thread of the framework. A worker started with AfxBeginThread deletes
// its object itself when its function returns (m_bAutoDelete), so the
// starter only drops its pointer.
class CWinThread : public CCmdTarget {
public:
    CWinThread();
    ~CWinThread() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop of a user-interface thread; returns ExitInstance's result.
    virtual int Run();
    // Idle work between messages; true asks for more idle calls.
    virtual BOOL OnIdle(long count);
    virtual BOOL PreTranslateMessage(MSG* msg);

    bool m_bAutoDelete = true;
    class CWnd* m_pMainWnd = nullptr;

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, void*, int, UINT, DWORD, void*);
    Thread m_thread;
};

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD createFlags = 0, void* security = nullptr);
