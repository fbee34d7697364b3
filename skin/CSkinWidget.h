#pragma once

#include "platform/gdi/Rect.h"

class CDC;
class CSkinPage;

// What a widget calls when it is clicked: its owner (the view, a screen or a
// panel), its id and its state after the click.
using SkinCallback = void (*)(void* owner, int id, int state);

// A windowless widget drawn over a skin. The page that holds it paints it,
// hit-tests it and hands it the stylus; the base does nothing with any of it.
class CSkinWidget {
public:
    static constexpr int kPlainKind = 0;
    static constexpr int kLabelKind = 2;

    CSkinWidget(void* owner, SkinCallback callback, int id, const CRect& rect, int kind = kPlainKind);
    virtual ~CSkinWidget();
    CSkinWidget(const CSkinWidget&) = delete;
    CSkinWidget& operator=(const CSkinWidget&) = delete;

    // Into the page's back buffer.
    virtual void Paint(CDC& dc);
    // The stylus came up over the widget it went down on.
    virtual void Click();
    virtual void Press();
    // The stylus came up after going down on the widget, wherever.
    virtual void Release();
    // The page became current (true) or stopped being current.
    virtual void Show(bool visible);
    virtual void Tick();

    const CRect rect;
    // Labels are told apart by the double-tap rule of the pop-ups.
    const int kind;
    const SkinCallback callback;
    const int id;
    void* const owner;
    CSkinPage* page = nullptr;
};
