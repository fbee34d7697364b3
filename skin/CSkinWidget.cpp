/*
 * Keeps the constructor's values and gives every event an empty handler, so a derived widget
 * overrides only those it reacts to.
 */
#include "skin/CSkinWidget.h"

CSkinWidget::CSkinWidget(void* owner_, SkinCallback callback_, int id_, const CRect& rect_, int kind_)
    : rect(rect_), kind(kind_), callback(callback_), id(id_), owner(owner_)
{
}

CSkinWidget::~CSkinWidget() = default;

void CSkinWidget::Paint(CDC&) {}
void CSkinWidget::Click() {}
void CSkinWidget::Press() {}
void CSkinWidget::Release() {}
void CSkinWidget::Show(bool) {}
void CSkinWidget::Tick() {}
