#include "3_Collections/OzmTypedBLOB.h"

template class OzmTypedBLOB_tc<eOzmBLOBFormatU32, 1>;
template class OzmTypedBLOB_tc<eOzmBLOBFormatN64, 1>;
