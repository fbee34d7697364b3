/*
 * Runs the message loop of a user-interface thread and starts worker threads. Run alternates idle
 * work with PumpMessage until that returns false, and then returns what ExitInstance gives.
 */
#include "platform/afx/CWinThread.h"

#include "platform/ui/CWnd.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowApi.h"

#include <future>

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    // A worker ending itself is not waited for by its own destructor.
    m_thread.Detach();
}

BOOL CWinThread::InitInstance() { return TRUE; }

int CWinThread::ExitInstance() { return int(UiMessageQueue::ForThisThread()->QuitCode()); }

BOOL CWinThread::OnIdle(long) { return FALSE; }

BOOL CWinThread::PreTranslateMessage(MSG*) { return FALSE; }

int CWinThread::Run()
{
    auto queue = UiMessageQueue::ForThisThread();
    long idleCount = 0;
    bool idle = true;
    for (;;) {
        // If OnIdle returns true, true and false, it is called with 0, 1 and 2, and then
        // PumpMessage takes over. A waiting message ends the idle calls early.
        while (idle && !queue->HasWork()) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        if (!PumpMessage())
            return ExitInstance();
        idle = true;
        idleCount = 0;
    }
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int, UINT, DWORD, void*)
{
    auto* object = new CWinThread;
    // Holds the worker back until m_thread is assigned; a short function could otherwise delete
    // the object during the assignment.
    auto started = std::make_shared<std::promise<void>>();
    std::shared_future<void> ready = started->get_future().share();
    object->m_thread = Thread::Start([object, proc, param, ready]() -> std::uint32_t {
        ready.wait();  // the starter has stored the thread in its object
        UINT result = proc(param);
        if (object->m_bAutoDelete)
            delete object;
        return result;
    });
    // No worker exists to delete the object, so it is deleted here.
    if (!object->m_thread.IsValid()) {
        delete object;
        return nullptr;
    }
    started->set_value();
    return object;
}
