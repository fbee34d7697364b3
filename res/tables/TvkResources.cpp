/*
 * Joins the four lists into one table set, built on the first call.
 */
#include "res/tables/TvkResources.h"

const ResourceTables& TvkResourceTables()
{
    static const ResourceTables tables(TvkDialogTemplates(), TvkMenus(), TvkAccelerators(), TvkStrings());
    return tables;
}
