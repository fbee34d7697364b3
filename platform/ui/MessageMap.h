/*
 * Builds the tables that tie window messages, commands and notifications to member functions, and
 * links each class's table to that of its base. A class declares its table with
 * DECLARE_MESSAGE_MAP and fills it with row macros between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP.
 * Each row holds a captureless lambda that casts the target to the class, unpacks the parameters
 * its member needs and calls it. The virtual GetMessageMap gives the table of the object's own
 * class, and a search can go on from there through the base links.
 */
#pragma once

#include "platform/gdi/Point.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiTypes.h"

class CCmdTarget;

// Command codes routed through OnCmdMsg besides control notifications.
constexpr int CN_COMMAND = 0;
// Negative, so it can't equal a control notification code, which is an unsigned WORD such as
// EN_CHANGE.
constexpr int CN_UPDATE_COMMAND_UI = -1;

// One row of a class's message or command table. Handlers are plain
// function pointers that unpack the message and call the member function.
struct MessageMapEntry {
    // Rows made by ON_NOTIFY hold WM_NOTIFY here, which keeps their codes apart from those of
    // WM_COMMAND rows.
    UINT message;  // window message; WM_COMMAND for commands and updates
    // Zero in the rows for plain window messages, which are told apart by message alone.
    int code;      // command code or notification code
    // A row for one command holds the same id twice: ID_APP_ABOUT gives 57664 and 57664. Window
    // message rows leave both at zero.
    UINT id;       // first and last command or control id
    UINT lastId;
    // One signature serves every class because the target comes as the base type. The result
    // depends on the row: command rows give 1, rows around void window handlers give 0, and the
    // others pass on what the handler returned.
    LRESULT (*handler)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

// A class's table and the way to its base class's table.
struct MessageMap {
    // A function rather than a pointer to the map: each map is a static inside its function and is
    // built on the first call, so the order in which source files are initialised doesn't matter.
    const MessageMap* (*base)();
    const MessageMapEntry* entries;  // ends with a row whose handler is null
};

// Where a command handler was found, when only its existence is asked for.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

// Leaves the access at public, so members that follow are public unless another specifier comes
// first. The override needs a base class with a virtual GetMessageMap. GetThisMessageMap is static
// so that a derived class's map can store its address, and protected access is enough for that.
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const MessageMap* GetThisMessageMap();                                                                      \
    const MessageMap* GetMessageMap() const override;                                                                  \
                                                                                                                       \
public:

// Opens a function body and an array that END_MESSAGE_MAP has to close, with nothing but rows
// between them. ThisClass is the name the row lambdas cast to; a table without rows never uses it,
// hence the attribute. The base class must itself have a GetThisMessageMap, since the map takes
// its address.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }                                  \
    const MessageMap* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        typedef theClass ThisClass [[maybe_unused]];                                                                   \
        typedef baseClass TheBaseClass;                                                                                \
        static const MessageMapEntry entries[] = {

// Adds the row with the null handler that marks the end, as the map stores no row count. Both the
// array and the map are static, so the returned pointer stays valid after the call.
#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, 0, nullptr                                                                                            \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries};                                         \
    return &map;                                                                                                       \
    }

// An unchecked cast: a row may be run only on an object of the class that owns the table, or of a
// class derived from it. Following the base links from the object's own GetMessageMap keeps to
// that.
#define TVK_THIS(t) static_cast<ThisClass*>(t)

// Handlers named in the rows below are pointers to members, as in
// ON_COMMAND(ID_APP_ABOUT, &CMyApp::OnAppAbout); a base class's handler
// serves too (&CWinApp::OnFileNew). The ON_WM_* rows call the handler of
// the message's usual name (OnPaint, OnTimer, ...).

// Commands and their update handlers.
#define ON_COMMAND(id, fn)                                                                                             \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                        \
         (TVK_THIS(t)->*(fn))();                                                                                       \
         return 1;                                                                                                     \
     }},
// The handler is given the id, so one function can tell the commands of a range apart. The whole
// of wParam is taken as the id, so whoever calls the row must pass it without a notification code
// in the high word.
#define ON_COMMAND_RANGE(first, last, fn)                                                                              \
    {WM_COMMAND, CN_COMMAND, UINT(first), UINT(last), [](CCmdTarget* t, WPARAM id, LPARAM) -> LRESULT {                \
         (TVK_THIS(t)->*(fn))(UINT(id));                                                                               \
         return 1;                                                                                                     \
     }},
// Shares message and id with the command's ON_COMMAND row; only the code tells the two apart.
// lParam has to be a CCmdUI pointer, through which the handler reports the command's state.
#define ON_UPDATE_COMMAND_UI(id, fn)                                                                                   \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(id), UINT(id), [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT {            \
         (TVK_THIS(t)->*(fn))(reinterpret_cast<CCmdUI*>(l));                                                           \
         return 1;                                                                                                     \
     }},
// The handler gets neither the id nor the code, so a function named in several rows can't tell
// from its arguments which control called it.
#define ON_CONTROL(code, id, fn)                                                                                       \
    {WM_COMMAND, int(code), UINT(id), UINT(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                         \
         (TVK_THIS(t)->*(fn))();                                                                                       \
         return 1;                                                                                                     \
     }},
// BN_CLICKED is 0, the same as CN_COMMAND, so this row has the same key as an ON_COMMAND row for
// that id. Giving a button and a menu command one id makes them share a handler.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
// The edit rows differ only in their code, so one control id can have a row for each.
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
// fn(NMHDR*, LRESULT*); the notification's code and the control's id.
#define ON_NOTIFY(code, id, fn)                                                                                        \
    {WM_NOTIFY, int(code), UINT(id), UINT(id), [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT {                        \
         LRESULT r = 0;                                                                                                \
         (TVK_THIS(t)->*(fn))(reinterpret_cast<NMHDR*>(l), &r);                                                        \
         return r;                                                                                                     \
     }},

// Window messages.
#define ON_MESSAGE(msg, fn)                                                                                            \
    {UINT(msg), 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { return (TVK_THIS(t)->*(fn))(w, l); }},
// OnCreate's own result is handed back, where the rows around void handlers give a fixed 0.
#define ON_WM_CREATE()                                                                                                 \
    {WM_CREATE, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT {                                              \
         return TVK_THIS(t)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(l));                                            \
     }},
// The handler is found by ordinary name lookup from ThisClass, so a class that declares no
// OnDestroy of its own gets the one it inherits. As the lambda sits inside a member function, the
// handler needn't be public.
#define ON_WM_DESTROY()                                                                                                \
    {WM_DESTROY, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                               \
         TVK_THIS(t)->OnDestroy();                                                                                     \
         return 0;                                                                                                     \
     }},
// The row itself closes nothing; that is up to OnClose. MessageBoxWindow, for one, stays open when
// it has no cancel answer.
#define ON_WM_CLOSE()                                                                                                  \
    {WM_CLOSE, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                                 \
         TVK_THIS(t)->OnClose();                                                                                       \
         return 0;                                                                                                     \
     }},
// No drawing context is passed on; OnPaint makes its own, as MessageBoxWindow and PopupMenu do
// with CPaintDC.
#define ON_WM_PAINT()                                                                                                  \
    {WM_PAINT, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                                 \
         TVK_THIS(t)->OnPaint();                                                                                       \
         return 0;                                                                                                     \
     }},
// wParam is a pointer to a CDC object here, not a raw device context handle, so the sender has to
// pass it that way. The handler's answer is returned unchanged.
#define ON_WM_ERASEBKGND()                                                                                             \
    {WM_ERASEBKGND, 0, 0, 0,                                                                                           \
     [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT { return TVK_THIS(t)->OnEraseBkgnd(reinterpret_cast<CDC*>(w)); }},
// Only the timer's id reaches the handler; lParam is dropped.
#define ON_WM_TIMER()                                                                                                  \
    {WM_TIMER, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {                                               \
         TVK_THIS(t)->OnTimer(UINT_PTR(w));                                                                            \
         return 0;                                                                                                     \
     }},
// fn is a bare member name placed after the arrow, not a pointer to member as in ON_COMMAND. The
// member must accept the flags from wParam and the point unpacked from lParam, in that order.
#define TVK_ON_POINT(msg, fn)                                                                                          \
    {msg, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                                  \
         TVK_THIS(t)->fn(UINT(w), LParamToPoint(l));                                                                   \
         return 0;                                                                                                     \
     }},
#define ON_WM_LBUTTONDOWN() TVK_ON_POINT(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() TVK_ON_POINT(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() TVK_ON_POINT(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_MOUSEMOVE() TVK_ON_POINT(WM_MOUSEMOVE, OnMouseMove)
// Splits lParam into its low 16 bits and what lies above them: 0x00010003 reaches the handler as 3
// and 1. The cast to an unsigned type makes the shift fill with zeros when lParam is negative.
#define TVK_ON_KEY(msg, fn)                                                                                            \
    {msg, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                                  \
         TVK_THIS(t)->fn(UINT(w), UINT(l & 0xFFFF), UINT(std::uintptr_t(l) >> 16));                                    \
         return 0;                                                                                                     \
     }},
#define ON_WM_KEYDOWN() TVK_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() TVK_ON_KEY(WM_KEYUP, OnKeyUp)
// Takes the same three arguments as the key rows, but the first is a character and not a virtual
// key.
#define ON_WM_CHAR() TVK_ON_KEY(WM_CHAR, OnChar)
// The width is in the low word and the height in the high word: 0x00C801E0 arrives as 480 and 200.
// The first argument is one of the SIZE_ values.
#define ON_WM_SIZE()                                                                                                   \
    {WM_SIZE, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                              \
         TVK_THIS(t)->OnSize(UINT(w), int(LOWORD(std::uintptr_t(l))), int(HIWORD(std::uintptr_t(l))));                 \
         return 0;                                                                                                     \
     }},
// wParam says whether the window is being shown or hidden.
#define ON_WM_SHOWWINDOW()                                                                                             \
    {WM_SHOWWINDOW, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                        \
         TVK_THIS(t)->OnShowWindow(BOOL(w), UINT(l));                                                                  \
         return 0;                                                                                                     \
     }},
// The argument is the window that loses the focus. The row uses CWnd, which this header doesn't
// declare, so a source file with this row must include its class definition.
#define ON_WM_SETFOCUS()                                                                                               \
    {WM_SETFOCUS, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {                                            \
         TVK_THIS(t)->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w)));                                         \
         return 0;                                                                                                     \
     }},
// Here wParam names the other side of the change, the window that receives the focus.
#define ON_WM_KILLFOCUS()                                                                                              \
    {WM_KILLFOCUS, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {                                           \
         TVK_THIS(t)->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w)));                                        \
         return 0;                                                                                                     \
     }},
// wParam: the CDC*; lParam: the control's handle.
#define ON_WM_CTLCOLOR()                                                                                               \
    {WM_CTLCOLOR, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                          \
         HWND ctl = reinterpret_cast<HWND>(l);                                                                         \
         return reinterpret_cast<LRESULT>(                                                                             \
             TVK_THIS(t)->OnCtlColor(reinterpret_cast<CDC*>(w), CWnd::FromHandle(ctl), CtlColorKind(ctl)));            \
     }},
// The low word is the scroll code and the high word the position: 0x00050004 is SB_THUMBPOSITION
// at 5. A word holds 16 bits, so a position above 65535 can't be carried this way.
#define ON_WM_VSCROLL()                                                                                                \
    {WM_VSCROLL, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                           \
         TVK_THIS(t)->OnVScroll(UINT(LOWORD(w)), UINT(HIWORD(w)),                                                      \
                                ScrollBarFrom(CWnd::FromHandle(reinterpret_cast<HWND>(l))));                           \
         return 0;                                                                                                     \
     }},
