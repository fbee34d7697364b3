/*
 * Gives the document class the run-time creation its template relies on.
 */
#include "tests/host/shell/PlaceholderDoc.h"

namespace placeholder {
IMPLEMENT_DYNCREATE(Doc, CDocument)
}  // namespace placeholder
