#pragma once
// Read-only views of the engine's type registry, shared by the engine, the proxy library and the
// plug-ins. Every side calls these operations by their position in the table of virtual operations,
// so the declaration order below is part of the binary contract: append, never insert or reorder.
// The descriptors are owned by the registry and stay at their addresses from the end of the engine's
// start-up until its shut-down. Texts are never null: an empty text stands for an unset one.

#include <cstdint>

namespace Ozm::KavraLib {

class IOzmObj;
class IObjectTypeDescriptor;
class IPropertyDescriptor;
class IObjectTypeFunctionsDescriptor;
class IFunctionDescriptor;
class IFunctionArgDescriptor;
class IObjectTypeQueryResponseDescriptor;
class IQueryResponseFunctionDescriptor;
class IQueryResponseFunctionArgDescriptor;
class ICollectionBaseOzmSubObj;

// One value of an enumerator type.
struct EnumValueInfo
{
  const char *szInternalValueString; // null when the index is outside the list
  const char *szDescription;
  int64_t nInternalValue;
};
static_assert(sizeof(EnumValueInfo) == 24);

struct ImplementedInterfaceInfo
{
  const char *szInterfaceName;
  const char *szFamily;
};
static_assert(sizeof(ImplementedInterfaceInfo) == 16);

// A member of another object that a type shows as its own.
struct ForwardedPropertyInfo
{
  const char *szForwardedName;
  const IPropertyDescriptor *pReference;    // the member that holds the other object
  const IObjectTypeDescriptor *pTargetType; // the other object's type
  const IPropertyDescriptor *pTarget;       // the member of the other object
  uint8_t aOptions[3];
};
static_assert(sizeof(ForwardedPropertyInfo) == 40);

struct PublishedEventInfo
{
  const IObjectTypeDescriptor *pContextType; // null when that type is no longer registered
  const char *szDescription;
};
static_assert(sizeof(PublishedEventInfo) == 16);

struct DefaultInstanceInfo
{
  const char *szName;
  const char *szVisibleName;
  const char *szDescription;
};
static_assert(sizeof(DefaultInstanceInfo) == 24);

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

// Every engine object. It sits at offset 0 of the object, so member offsets of the registry count from
// it. Operations that can fail answer null on success or an engine exception object (an "OzmECException"
// context whose cause is "KEYWORD" or "KEYWORD:text"); the caller owns a returned exception object and
// releases it. Objects belong to one thread: every operation is called on the thread that owns it.
class IOzmObj
{
public:
  virtual ~IOzmObj() = default;
  virtual int64_t GetScopedID() const = 0;            // -1 until assigned
  virtual int64_t GetThreadID() const = 0;            // the owning thread's object-space id
  virtual int64_t GetOriginatingThreadID() const = 0; // the thread that last posted it here, -1 for none
  virtual int64_t GetPostedID() const = 0;            // -1 when never posted
  virtual int64_t GetPersistentID() const = 0;
  // Refuses an object (and its subtree) that holds a lock or is in edit or access mode.
  virtual IOzmObj *ValidatePost(bool isIncludeSelf) = 0;
  virtual int64_t SetPostedID(int64_t nPostedID) = 0;
  virtual int32_t AddRef() = 0;  // the new count
  virtual int32_t Release() = 0; // the new count; 0 when the object was deleted
  virtual const IObjectTypeDescriptor *GetObjTypeDescriptor() const = 0;
  virtual IOzmObj *GetParent() const = 0;
  virtual IOzmObj *ValidateChangeParent(IOzmObj *pNewParent, ICollectionBaseOzmSubObj *pContainer) = 0;
  virtual IOzmObj *ChangeParent(IOzmObj *pNewParent, ICollectionBaseOzmSubObj *pContainer) = 0;
  virtual IOzmObj *ValidateClone(IOzmObj *pParent, ICollectionBaseOzmSubObj *pContainer,
                                 bool isWithChildren) = 0;
  virtual IOzmObj *Clone(IOzmObj *pParent, ICollectionBaseOzmSubObj *pContainer, bool isWithChildren) = 0;
  virtual ICollectionBaseOzmSubObj *GetContainer() const = 0; // the child list holding it, or null
  virtual IOzmObj *ValidateDelete() = 0;
  virtual void Delete() = 0; // the object and its subtree
  virtual bool IsKindOf(const IObjectTypeDescriptor *pType) const = 0;
  virtual int32_t GetEditModeCounter() const = 0;
  virtual bool IsInEditModeRecursive(bool isIncludeSelf, bool isRecursive) const = 0;
  virtual void EnterEditMode() = 0;
  virtual IOzmObj *ExitEditMode() = 0;
  virtual IOzmObj *UpdateInternalDataIfNeeded() = 0;
  virtual bool ChangedDuringEditMode() const = 0;
  virtual void SetChangedDuringEditMode(bool isChanged) = 0;
  virtual int32_t GetAccessModeCounter() const = 0;
  virtual bool IsInAccessModeRecursive(bool isIncludeSelf, bool isRecursive) const = 0;
  virtual IOzmObj *EnterAccessMode(bool isFlag) = 0;
  virtual int32_t ExitAccessMode() = 0; // the new count
  virtual void RequestData() = 0;
  virtual bool IsReadLocked() const = 0;
  virtual bool IsReadLockedRecursive(bool isIncludeSelf, bool isRecursive) const = 0;
  virtual bool IsWriteLocked() const = 0;
  virtual bool IsWriteLockedRecursive(bool isIncludeSelf, bool isRecursive) const = 0;
  virtual void EnsureSubObject(const IPropertyDescriptor *pDescriptor) = 0;
  virtual void PrepareDelete(bool isRecursive) = 0;
  virtual bool IsReadOnly() const = 0;
  virtual void MakeReadOnly() = 0;
};

// Callable functions of one type. The arguments of a call are members of the owner's call type
// ("<owner>Functions"), named "<function>_<index>_<argument>"; they are set and read through those
// members (IFunctionArgDescriptor::GetSubObjType gives them). A call object belongs to the thread that
// made it. Failures come back as engine exception objects, which the caller releases; null is success.
class IObjectTypeFunctionsDescriptor
{
public:
  virtual ~IObjectTypeFunctionsDescriptor() = default;
  virtual const IObjectTypeDescriptor *GetObjectType() const = 0;       // the owner type
  virtual const IObjectTypeDescriptor *GetFunctionCallType() const = 0; // the owner's call type
  virtual int32_t GetFunctionCount() const = 0;
  virtual const IFunctionDescriptor *GetFunction(int32_t nIndex) const = 0; // null outside the list
  // Null for a function of another type.
  virtual IOzmObj *CreateFunctionCall(const IFunctionDescriptor *pFunction) const = 0;
  virtual IOzmObj *CreateFunctionCallByIndex(int32_t nIndex) const = 0; // null outside the list
  virtual void DeleteFunctionCall(IOzmObj *pCall) const = 0;
  // Runs the call's function on the target; null on success, else an exception object.
  virtual IOzmObj *InvokeFunction(IOzmObj *pCall, IOzmObj *pTarget) const = 0;
};

class IFunctionDescriptor
{
public:
  virtual ~IFunctionDescriptor() = default;
  virtual const char *GetName() const = 0;
  virtual const char *GetDescription() const = 0;
  virtual int32_t GetArgumentCount() const = 0;
  virtual const IFunctionArgDescriptor *GetArgument(int32_t nIndex) const = 0; // null outside the list
};

class IFunctionArgDescriptor
{
public:
  virtual ~IFunctionArgDescriptor() = default;
  virtual const char *GetName() const = 0;
  virtual const IPropertyDescriptor *GetSubObjType() const = 0; // the member on the call type
  virtual bool IsInput() const = 0;
  virtual bool IsOutput() const = 0;
};

// Queries of one type answered through its query-response context: set the target and the argument
// members of a context, execute it on the target, read the result members. Arguments and results are
// members of the context type named "<function>_<index>_<argument>"; a void result is an action member
// that requests the function.
class IObjectTypeQueryResponseDescriptor
{
public:
  virtual ~IObjectTypeQueryResponseDescriptor() = default;
  virtual const IObjectTypeDescriptor *GetObjectType() const = 0;        // the owner type
  virtual const IObjectTypeDescriptor *GetQueryResponseType() const = 0; // the context type
  virtual int32_t GetFunctionCount() const = 0;
  virtual const IQueryResponseFunctionDescriptor *GetFunction(int32_t nIndex) const = 0; // null outside
  virtual IOzmObj *CreateQueryResponse() const = 0;
  virtual void DeleteQueryResponse(IOzmObj *pContext) const = 0;
  // 0 once the context ran on the target (the answers are in the context); -1 for a context that is
  // not of this type or a missing target.
  virtual int32_t ExecuteQueryResponse(IOzmObj *pContext, IOzmObj *pTarget) const = 0;
};

// Unlike the other descriptors, a function answers null for an empty name or description.
class IQueryResponseFunctionDescriptor
{
public:
  virtual ~IQueryResponseFunctionDescriptor() = default;
  virtual const char *GetName() const = 0;
  virtual const char *GetDescription() const = 0;
  virtual int32_t GetArgumentCount() const = 0;
  virtual const IQueryResponseFunctionArgDescriptor *GetArgument(int32_t nIndex) const = 0; // null outside
  virtual const IQueryResponseFunctionArgDescriptor *GetResult() const = 0;                 // never null
};

class IQueryResponseFunctionArgDescriptor
{
public:
  virtual ~IQueryResponseFunctionArgDescriptor() = default;
  virtual const char *GetName() const = 0;
  virtual const IPropertyDescriptor *GetSubObjType() const = 0; // the member on the context type
};

} // namespace Ozm::KavraLib
