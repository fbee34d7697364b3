/*
 * Chooses the wrapper type by comparing the class name without regard to case; other names get a
 * plain CWnd, so the result is not null. The wrapper is not yet attached to a window.
 */
#include "platform/ui/ControlFactory.h"

#include "platform/ui/CButton.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CSpinButtonCtrl.h"
#include "platform/ui/CStatic.h"
#include "platform/ui/StandardClasses.h"

#include <strings.h>

std::shared_ptr<CWnd> MakeControlWrapper(const std::string& className)
{
    auto is = [&](const char* name) { return strcasecmp(className.c_str(), name) == 0; };
    if (is(kButtonClass))
        return std::make_shared<CButton>();
    if (is(kEditClass))
        return std::make_shared<CEdit>();
    if (is(kStaticClass))
        return std::make_shared<CStatic>();
    if (is(kUpDownClass))
        return std::make_shared<CSpinButtonCtrl>();
    return std::make_shared<CWnd>();
}
