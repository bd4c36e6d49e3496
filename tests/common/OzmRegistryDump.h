#pragma once
// A text dump of everything registered in the type registry, in id order, through the interfaces a client
// reads (offsets and sizes left out), and its comparison with a committed golden file. After an intended
// change of the registrations, regenerate the file with KAVRA3_UPDATE_GOLDEN=1 and review the difference.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "common/OzmTestSupport.h"

namespace OzmTest {

inline std::string Quoted(const char *szText)
{
  return std::string("\"") + (szText ? szText : "(null)") + "\"";
}

inline std::string TypeName(const Ozm::KavraLib::IObjectTypeDescriptor *pType)
{
  return pType ? Quoted(pType->GetName()) : "-";
}

inline std::string Hex(uint32_t u)
{
  char aBuffer[16];
  snprintf(aBuffer, sizeof(aBuffer), "0x%X", u);
  return aBuffer;
}

// Everything registered, in id order, through the interfaces a client reads.
inline std::string DumpRegistry()
{
  std::ostringstream o;
  o << "[object categories]\n";
  for (int32_t i = 0; i < OzmObjModel_GetOzmObjCategoryCount(); ++i) {
    const OzmObjCategory_c *p = OzmObjModel_GetOzmObjCategory(i);
    o << i << " " << Quoted(p->sName.GetNonNullBuffer())
      << " display=" << Quoted(p->sDisplayName.GetNonNullBuffer())
      << " description=" << Quoted(p->sDescription.GetNonNullBuffer())
      << (OzmObjModel_IsAbstractCategory(i) ? " abstract" : "")
      << (OzmObjModel_GetSystemOnlyCategory() == i ? " systemonly" : "") << "\n";
  }
  o << "[sub-object categories]\n";
  for (int32_t i = 0; i < OzmObjModel_GetOzmSubObjCategoryCount(); ++i) {
    const OzmSubObjCategory_c *p = OzmObjModel_GetOzmSubObjCategory(i);
    o << i << " " << Quoted(p->szInternalName) << " display=" << Quoted(p->szDisplayName)
      << " flags=" << p->nFlags << " description=" << Quoted(p->szDescription) << "\n";
  }
  o << "[event types]\n";
  for (int32_t i = 0; i < OzmEventType_GetCount(); ++i) {
    const OzmEventType_c *p = OzmEventType_GetRecord((uint16_t)i);
    if (!p) {
      o << i << " (free)\n";
      continue;
    }
    o << i << " " << Quoted(p->sName.GetNonNullBuffer())
      << " context=" << TypeName(OzmObjType_GetObjType(p->uContextTypeID)) << " relay=" << p->isRelay
      << " twin=" << p->uRelayTwinID << " owns=" << p->isOwnsContextType << "\n";
  }
  o << "[types]\n";
  for (int32_t i = 0; i < OzmObjType_GetCount(); ++i) {
    const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)i);
    if (!pType) {
      o << i << " (free)\n";
      continue;
    }
    const Ozm::KavraLib::IObjectTypeDescriptor &r = *pType;
    o << r.GetTypeID() << " " << Quoted(r.GetName()) << " base=" << TypeName(r.GetBaseType())
      << " category=" << Quoted(r.GetCategoryName()) << " exposed=" << r.IsExposedInAPI()
      << " abstract=" << r.IsAbstract() << " singleton=" << r.IsSingleton() << " enum=" << r.IsEnum()
      << " changeparent=" << pType->CanChangeParent() << "\n";
    o << "  display=" << Quoted(pType->GetDisplayName())
      << " plural=" << Quoted(pType->GetPluralDisplayName()) << " plain=" << Quoted(pType->GetPlainName())
      << " description=" << Quoted(r.GetDescription()) << "\n";
    for (int32_t a = 0; a < pType->GetAliasCount(); ++a)
      o << "  type alias " << Quoted(pType->GetAlias(a)) << "\n";
    for (int32_t n = 0; n < r.GetImplementedInterfaceCount(); ++n) {
      const Ozm::KavraLib::ImplementedInterfaceInfo oInfo = r.GetImplementedInterface(n);
      o << "  interface " << Quoted(oInfo.szInterfaceName) << " family=" << Quoted(oInfo.szFamily) << "\n";
    }
    for (int32_t n = 0; n < r.GetPublishedEventCount(); ++n) {
      const Ozm::KavraLib::PublishedEventInfo oInfo = r.GetPublishedEvent(n);
      o << "  event context=" << TypeName(oInfo.pContextType)
        << " description=" << Quoted(oInfo.szDescription) << "\n";
    }
    for (int32_t m = 0; m < r.GetPropertyCount(); ++m) {
      const OzmSubObjType_c *p = pType->GetSubObj(m);
      o << "  member " << m << " id=" << Hex(OzmSubObjID_Make(r.GetTypeID(), m))
        << " owner=" << TypeName(OzmObjType_GetObjType(p->GetOwnerTypeID()))
        << " name=" << Quoted(p->GetName()) << " type=" << TypeName(p->GetObjectType())
        << " flags=" << Hex(p->GetFlags())
        << " category=" << Quoted(OzmObjModel_GetOzmSubObjCategory(p->GetCategory())->szInternalName)
        << " priority=" << p->GetConstructorPriority() << " collection=" << p->IsCollection()
        << " element=" << TypeName(p->GetElementObjectType())
        << " contained=" << TypeName(p->GetContainedObjectType())
        << " display=" << Quoted(p->GetDisplayName()) << "\n";
    }
    for (int32_t a = 0; a < pType->GetSubObjAliasCount(); ++a)
      o << "  member alias " << Quoted(pType->GetSubObjAlias(a).sAliasName.GetNonNullBuffer()) << " -> "
        << Quoted(pType->GetSubObjAlias(a).sCurrentName.GetNonNullBuffer()) << "\n";
  }
  return o.str();
}

inline void ExpectRegistryMatchesGolden(const char *szRelativePath)
{
  const std::string sPath = DataPath(szRelativePath);
  const std::string sDump = DumpRegistry();
  const char *szUpdate = getenv("KAVRA3_UPDATE_GOLDEN");
  if (szUpdate && *szUpdate == '1') {
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    WriteFile(sPath, sDump);
    GTEST_SKIP() << "golden dump written to " << sPath;
  }
  ASSERT_TRUE(std::filesystem::exists(sPath)) << "no golden dump " << sPath;
  const std::string sGolden = ReadFile(sPath);
  if (sDump == sGolden) return;
  std::istringstream oActual(sDump), oExpected(sGolden);
  std::string sActual, sExpected;
  for (int nLine = 1;; ++nLine) {
    const bool isActual = (bool)std::getline(oActual, sActual),
               isExpected = (bool)std::getline(oExpected, sExpected);
    if (!isActual && !isExpected) break;
    if (!isActual || !isExpected || sActual != sExpected) {
      ADD_FAILURE() << "registry differs from " << szRelativePath << " at line " << nLine
                    << "\n  golden: " << sExpected << "\n  actual: " << sActual;
      break;
    }
  }
}

} // namespace OzmTest
