#include "DemoDoc.h"

namespace demo {
IMPLEMENT_DYNCREATE(DemoDoc, CDocument)
}  // namespace demo
