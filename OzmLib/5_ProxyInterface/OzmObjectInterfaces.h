#pragma once
// Read-only views of the engine's type registry, shared by the engine, the proxy library and the
// plug-ins. Every side calls these operations by their position in the table of virtual operations,
// so the declaration order below is part of the binary contract: append, never insert or reorder.
// The descriptors are owned by the registry and stay at their addresses from the end of the engine's
// start-up until its shut-down. Texts are never null: an empty text stands for an unset one.

#include <cstdint>

namespace Ozm::KavraLib {

class IOzmObj; // every engine object; declared with the base object
class IObjectTypeDescriptor;
class IPropertyDescriptor;
class IObjectTypeFunctionsDescriptor;
class IObjectTypeQueryResponseDescriptor;

// One value of an enumerator type.
struct EnumValueInfo
{
  const char *szInternalValueString; // null when the index is outside the list
  const char *szDescription;
  int64_t nInternalValue;
};

struct ImplementedInterfaceInfo
{
  const char *szInterfaceName;
  const char *szFamily;
};

// A member of another object that a type shows as its own.
struct ForwardedPropertyInfo
{
  const char *szForwardedName;
  const IPropertyDescriptor *pReference;    // the member that holds the other object
  const IObjectTypeDescriptor *pTargetType; // the other object's type
  const IPropertyDescriptor *pTarget;       // the member of the other object
  uint8_t aOptions[3];
};

struct PublishedEventInfo
{
  const IObjectTypeDescriptor *pContextType; // null when that type is no longer registered
  const char *szDescription;
};

struct DefaultInstanceInfo
{
  const char *szName;
  const char *szVisibleName;
  const char *szDescription;
};

// One member of a registered type. The offset counts from the start of the owner: the engine object
// (its IOzmObj part) or the compound value that holds the member.
class IPropertyDescriptor
{
public:
  virtual ~IPropertyDescriptor() = default;
  virtual const char *GetName() const = 0; // internal name, without its lower-case prefix
  virtual const IObjectTypeDescriptor *GetObjectType() const = 0; // the value type
  virtual int64_t GetOffset() const = 0;
  virtual uint32_t GetFlags() const = 0;
  virtual const char *GetDescription() const = 0;
  virtual const IObjectTypeDescriptor *GetElementObjectType() const = 0;   // collections only
  virtual const IObjectTypeDescriptor *GetContainedObjectType() const = 0; // object references only
  virtual int32_t GetConstructorPriority() const = 0;                      // -1 for ordinary members
  virtual bool IsCollection() const = 0;
};

// One registered type.
class IObjectTypeDescriptor
{
public:
  virtual ~IObjectTypeDescriptor() = default;
  virtual const char *GetName() const = 0;
  virtual const char *GetDescription() const = 0;
  virtual const char *GetCategoryName() const = 0;
  virtual const IObjectTypeDescriptor *GetBaseType() const = 0;
  virtual bool IsSingleton() const = 0;
  virtual bool IsAbstract() const = 0;
  virtual bool IsEnum() const = 0;
  virtual uint16_t GetTypeID() const = 0;
  virtual int32_t GetPropertyCount() const = 0;
  // Leading lower-case letters of the name are skipped and case is ignored; aliases are found too.
  // Derived types answer the very descriptor of the type that registered the member.
  virtual const IPropertyDescriptor *FindProperty(const char *szName) const = 0;
  virtual const IPropertyDescriptor *GetProperty(int32_t nIndex) const = 0; // null outside the list
  virtual int32_t GetEnumValueCount() const = 0;
  virtual EnumValueInfo GetEnumValue(int32_t nIndex) const = 0;
  virtual int32_t GetImplementedInterfaceCount() const = 0;
  virtual ImplementedInterfaceInfo GetImplementedInterface(int32_t nIndex) const = 0;
  virtual bool IsFlagsEnum() const = 0;
  virtual bool IsExposedInAPI() const = 0;
  virtual uint32_t GetObjectSize() const = 0;
  virtual int32_t GetForwardedPropertyCount() const = 0;
  virtual ForwardedPropertyInfo GetForwardedProperty(int32_t nIndex) const = 0;
  virtual int32_t GetPublishedEventCount() const = 0;
  virtual PublishedEventInfo GetPublishedEvent(int32_t nIndex) const = 0;
  virtual const IObjectTypeQueryResponseDescriptor *GetQueryResponseDescriptor() const = 0;
  virtual const IObjectTypeFunctionsDescriptor *GetFunctionsDescriptor() const = 0;
  virtual int32_t GetDefaultInstanceCount() const = 0;
  virtual DefaultInstanceInfo GetDefaultInstance(int32_t nIndex) const = 0;
};

} // namespace Ozm::KavraLib
