/*
 * Supplies the run-time class through which CTVKApp's document template creates the document.
 */
#include "app/CTVKDoc.h"

IMPLEMENT_DYNCREATE(CTVKDoc, CDocument)
