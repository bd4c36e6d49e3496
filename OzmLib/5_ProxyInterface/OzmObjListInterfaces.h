#pragma once
// An engine child list as the proxy library sees it (implemented by the engine's strong-reference
// containers). Operations are called by position, after those of ICollectionBaseOzmSubObj: append, never
// insert or reorder.

#include "5_ProxyInterface/OzmCollectionInterfaces.h"
#include "5_ProxyInterface/OzmObjectInterfaces.h"

#include <cstdint>

namespace Ozm::KavraLib {

class IOzmObjList : public ICollectionBaseOzmSubObj
{
public:
  IOzmObjList *OzmObjList() override { return this; }
  virtual int32_t GetCount() const = 0;
  virtual IOzmObj *GetObj(int32_t nIndex) const = 0;
  virtual IOzmObj *GetOwner() const = 0;
  virtual void ReleaseAll() = 0;                             // no notification
  virtual void InsertObj(int32_t nIndex, IOzmObj *pObj) = 0; // moves the object into this container
  virtual void DeleteObjAt(int32_t nIndex) = 0;              // deletes the object at the index
  virtual int32_t IndexOf(const IOzmObj *pObj) const = 0;    // -1 for null or another container's object
  virtual void DeleteObj(IOzmObj *pObj) = 0;
  virtual const IObjectTypeDescriptor *ObjectType() const = 0; // the type of the objects it takes
  virtual int32_t GetEditModeCounter() const = 0;
  virtual void EnterEditMode() = 0;
  virtual IOzmObj *ExitEditMode() = 0; // the last exception context the objects answered, or null
};

} // namespace Ozm::KavraLib
