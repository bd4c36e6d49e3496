#pragma once
// The level-of-detail plug-in (factories of the kind "QBXLODPlugin"): produces the chunks of a coarser
// level of detail from finer ones. A volume asks its main instance how the finer source layers must be laid
// out; the operations keep their slots (plug-in libraries call them by position). The generation operation
// itself comes after these three.

#include "5_ProxyInterface/OzmDataFlowPluginInterfaces.h"

#include <cstdint>

namespace Ozm::KavraLib {

class QBXLODPlugin : public Plugin
{
public:
  // The finer source layers carry borders as wide as their margins.
  virtual bool IsBorderWanted() = 0;
  // Voxels of the finer layer needed beyond a chunk along the dimension.
  virtual int32_t GetMargin(int32_t nDimension) = 0;
  // The dimension must be whole in one brick (at most two such dimensions).
  virtual bool IsFullSizeDimension(int32_t nDimension) = 0;
};

} // namespace Ozm::KavraLib
