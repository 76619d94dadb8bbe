/*
 * Builds XTypeNames from the table's name column, one string per row in order.
 */
#include "document/XTypes.h"

namespace dravik {

const char* const XTypeNames[kXTypeCount] = {
#define DRAVIK_XTYPE(name, number, headerless, image) #name,
#include "document/XTypeTable.inc"
#undef DRAVIK_XTYPE
};

}  // namespace dravik
