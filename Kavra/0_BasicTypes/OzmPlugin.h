#pragma once
// The plug-in object ("OzmPlugin"): one per registered plug-in factory, a child of the root object in its
// list "Plugins", so that clients enumerate the loaded plug-ins through the object model. Hosts refer to a
// plug-in type by a reference to its object. The registry makes, fills and deletes the objects through the
// hooks below; the object keeps the factory (not owned) and, once asked, the input descriptors of its
// plug-in type.

#include "2_SceneObjects/OzmNamedObj.h"
#include "3_Collections/OzmString.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Ozm::KavraLib {
class PluginFactory;
}
class OzmInputDescriptors_c;
class OzmSubObjTypeContext_c;

class OzmPlugin_c : public OzmObj_tc<OzmPlugin_c, OzmNamedObj_c>
{
public:
  OzmPlugin_c();
  ~OzmPlugin_c() override;

  // The plug-in's own description text.
  const char *GetTypeDescription() const { return cDescription.GetNonNullBuffer(); }
  // The input descriptors of the plug-in type, read once from a temporary instance of the main unit and
  // kept; null without a factory or when the factory makes no instance.
  const OzmInputDescriptors_c *GetInputDescriptors();
  Ozm::KavraLib::PluginFactory *GetFactory() const { return m_pFactory; }
  void SetFactory(Ozm::KavraLib::PluginFactory *pFactory) { m_pFactory = pFactory; }

  // A reference context that admits "OzmPlugin" objects only, made on first use and kept.
  static OzmSubObjTypeContext_c *GetObjRefSubObjType();
  static void RegisterType();
  static void UnregisterType();

  std::unique_ptr<OzmInputDescriptors_c> m_pInputDescriptors; // none until first asked for
  OzmString_c cPluginType;
  OzmString_c cInternalName;
  OzmString_c cDescription;
  OzmString_c cCreatedBy;
  OzmString_c cCreatedTime;
  OzmString_c cFilename;

private:
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void BeginDeleteCB(OzmObj_c *pObj, OzmEC_c *pContext);

  Ozm::KavraLib::PluginFactory *m_pFactory = nullptr;
};

uint16_t OzmPlugin_GetTypeID(); // 0 while not registered

// The registry's hooks. Create: the object of an accepted factory in the calling thread's root (nothing
// without a root or before the type is registered), id nObjectID, name the display name, the factory's
// texts and the file name. Delete: the object of that id, when it is a plug-in object. GetFirst: the first
// plug-in object of the calling thread's root, its id and name (cut to nSize - 1 bytes).
void OzmPlugin_CreateObject(Ozm::KavraLib::PluginFactory *pFactory, int64_t nObjectID,
                            const char *szFileName);
void OzmPlugin_DeleteObject(int64_t nObjectID);
bool OzmPlugin_GetFirstObject(int64_t *pnObjectID, char *szName, size_t nSize);
// The factory of the plug-in object with that id, or null (no such object, another type, no factory).
Ozm::KavraLib::PluginFactory *OzmPlugin_GetFactory(int64_t nObjectID);
