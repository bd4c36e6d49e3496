#pragma once
// The catalogue of known shape property data roles: the fixed table of the 230 roles that the records of
// shape data play (vertex positions, connectivity, adjacency, hierarchy nodes, per-element values,
// colours, filters, textures), each with its id, name, optional 16-character tag and data slot, and the
// component count and element type of its records. Shape types add roles of their own, found by
// (type, tag) and (type, slot).
//
// One catalogue exists per process, from the registration step until shut-down; the look-ups read the
// process-wide tables that it fills. Names and tags are looked up by their 63-bit text hash only.
//
// Threads: the tables are written only by the registration steps of the engine's start-up (the catalogue's
// creation and RegisterRole of the shape types), before any other thread reads them; afterwards every
// look-up is a read of unchanging tables, from any thread.

#include <cstdint>

#include "3_Collections/OzmString.h"

struct OzmKnownShapePropertyDataRole_s
{
  int32_t nRoleID; // 0 to 229; -1 for the roles of a shape type
  int32_t nSlot;   // 0 to 373, or -1
  OzmString_c cName;
  const char *szTag;       // static text of exactly 16 characters, or null
  int32_t nComponentCount; // 1 to 4
  int32_t eElementType;    // OzmPropertyType
};

class OzmKnownShapePropertyDataRoles_c
{
public:
  static constexpr int32_t c_nRoleCount = 230;
  static constexpr int32_t c_nNoRole = 230; // the id that look-ups answer for no role ("None")
  static constexpr int32_t c_nSlotCount = 374;
  static constexpr int32_t c_nUnpublishedRole = 13; // in the tables, but not offered to clients

  // The one catalogue, or null before the registration step and after shut-down.
  static OzmKnownShapePropertyDataRoles_c *GetInstance();
  // Makes the catalogue when none exists and fills the tables; DestroyInstance empties them again.
  static OzmKnownShapePropertyDataRoles_c *CreateInstance();
  static void DestroyInstance();

  // Look-ups. Outside the catalogue: null names, id 230, Float with one component.
  static const char *GetRoleName(int32_t nRoleID);
  static const char *GetRoleNameBySlot(int32_t nSlot);
  static int32_t FindRoleByName(const char *szName);
  static int32_t FindRoleByTag(const char *szTag);
  static const char *GetRoleNameByTag(const char *szTag);
  static void GetRoleTypeAndCount(int32_t nRoleID, int32_t *peElementType, int32_t *pnComponentCount);
  static void GetRoleTypeAndCountByName(const char *szName, int32_t *peElementType,
                                        int32_t *pnComponentCount);

  // A role of one shape type. The tag must be static text. Registering a (type, tag) or (type, slot) key
  // again makes the newer role the one found.
  static void RegisterRole(uint16_t uShapeTypeID, int32_t nSlot, const char *szName, const char *szTag,
                           int32_t nComponentCount, int32_t eElementType);
  // The type's own role first, then the catalogue's.
  static const char *GetRoleNameForTypeAndSlot(uint16_t uShapeTypeID, int32_t nSlot);
  static const char *GetRoleNameForTypeAndTag(uint16_t uShapeTypeID, const char *szTag);

  // Fills the records and the tables from the fixed table; run once when the catalogue is made.
  void RegisterAllRoles();

  // The update step: answers the client queries that are pending (a role id to name, a name to role id).
  void UpdateInternalData();

  const OzmKnownShapePropertyDataRole_s &GetRole(int32_t nRoleID) const { return m_acRoles[nRoleID]; }

  // Client query and response members.
  int32_t cKnownShapePropertyTypeQuery = -1; // a role id; -1: none pending
  int32_t cKnownShapePropertyTypeResponse = 0;
  OzmString_c cKnownShapePropertyDataRoleQuery; // a role name; empty: none pending
  OzmString_c cKnownShapePropertyDataRoleResponse;

private:
  OzmKnownShapePropertyDataRoles_c();
  ~OzmKnownShapePropertyDataRoles_c();
  OzmKnownShapePropertyDataRoles_c(const OzmKnownShapePropertyDataRoles_c &) = delete;
  OzmKnownShapePropertyDataRoles_c &operator=(const OzmKnownShapePropertyDataRoles_c &) = delete;

  OzmKnownShapePropertyDataRole_s m_acRoles[c_nRoleCount];
};

// Registration with the object model: registers the deprecated enumerator of the old numbers
// ("OzmShapePropertyTypeInclNone"), makes the catalogue (when none exists), then registers the enumerator
// "OzmKnownShapePropertyType" with one value per role but 13, named after the role, and 230 "None". Needs
// the value kinds ("OzmEnum32"). Unregistration removes both enumerators and deletes the catalogue.
void OzmKnownShapePropertyDataRoles_RegisterTypes();
void OzmKnownShapePropertyDataRoles_UnregisterTypes();
