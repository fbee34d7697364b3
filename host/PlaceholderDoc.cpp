/*
 * Gives placeholder::Doc its run-time class, so that it can be created dynamically.
 */
#include "host/PlaceholderDoc.h"

namespace placeholder {
IMPLEMENT_DYNCREATE(Doc, CDocument)
}  // namespace placeholder
