#pragma once

#include "platform/ui/ResourceTables.h"

// The meter's dialog templates, menu and accelerator table 128 and strings.
const ResourceTables& TvkResourceTables();

// The parts, for tests and for the tables' own assembly.
std::span<const DialogTemplate* const> TvkDialogTemplates();
std::span<const MenuTemplate* const> TvkMenus();
std::span<const AcceleratorTable* const> TvkAccelerators();
std::span<const StringEntry> TvkStrings();
