#include "app/CTVKView.h"

#include "skin/CSkinPage.h"
#include "skin/CSkinWidget.h"

// ---- The stylus.

void CTVKView::OnLButtonDown(UINT, CPoint point)
{
    Default();
    if (!m_currentPage)
        return;
    m_capturedWidget = m_currentPage->HitTest(point);
    if (m_capturedWidget)
        m_capturedWidget->Press();
}

void CTVKView::OnLButtonUp(UINT, CPoint point)
{
    Default();
    if (m_capturedWidget)
        m_capturedWidget->Release();
    if (!m_currentPage || !m_capturedWidget)
        return;
    // Every widget under the point, so that a label lying on a button never
    // blocks it. The list is read afresh at each step: a click that switches
    // the page goes on over the new page's widgets. A click may run a
    // panel's loop, in which the program can end: then nothing of this view
    // is left to read.
    const std::weak_ptr<bool> alive = AliveToken();
    for (std::size_t i = 0; m_currentPage && i < m_currentPage->Widgets().size(); ++i) {
        CSkinWidget* w = m_currentPage->Widgets()[i].get();
        if (!w->rect.PtInRect(point))
            continue;
        w->Click();
        if (const std::shared_ptr<bool> still = alive.lock(); !still || !*still)
            return;
    }
}

void CTVKView::OnLButtonDblClk(UINT, CPoint)
{
    Default();
    if (m_capturedWidget && m_capturedWidget->kind == CSkinWidget::kLabelKind)
        m_capturedWidget->Click();
}
