#include "platform/ui/ControlClasses.h"

#include "platform/ui/ButtonControl.h"
#include "platform/ui/EditControl.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/StaticControl.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UpDownControl.h"
#include "platform/ui/WindowClass.h"

void RegisterControlClasses()
{
    WindowClassRegistry::Register({kButtonClass, 0, nullptr, [] { return std::make_unique<ButtonControl>(); }});
    WindowClassRegistry::Register({kEditClass, CS_DBLCLKS, nullptr, [] { return std::make_unique<EditControl>(); }});
    WindowClassRegistry::Register({kStaticClass, 0, nullptr, [] { return std::make_unique<StaticControl>(); }});
    WindowClassRegistry::Register({kUpDownClass, 0, nullptr, [] { return std::make_unique<UpDownControl>(); }});
}
