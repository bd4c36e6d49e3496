#pragma once
// Callable functions of object types: named operations with typed arguments that a client looks up
// through the type registry and runs on one object of the owner type.
//
// Arguments are ordinary members: every owner that declares functions gets a call type "<owner>Functions"
// (derived from "OzmFunctionCall") whose objects hold one argument block per function, and every argument
// is registered on it as "<function>_<index>_<argument>", so clients bind arguments by name and set and
// read them like any other member. Running a function calls a member function of the owner class on the
// target with pointers into the function's block.
//
// Declarations and their commit run during type registration on the initialising thread; the maps and
// the delegate list take no locks and are only read afterwards. A call object belongs to the thread that
// made it, and a function runs on the thread that invokes it.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "2_Misc/OzmBasicString.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmEC.h"
#include "5_ProxyInterface/OzmObjectInterfaces.h"

class OzmObjFunctionsBase_c;
class OzmSubObjType_c;
class OzmSubObjTypeContext_c;

// Flags of an argument member when its declaration gives 0.
constexpr int32_t OZMFUNCTIONARG_DEFAULT_FLAGS = 0x324E00;

// A call: the event-context part, then one argument block per function of the owner, in declaration
// order; the function index says which block the call runs with. Call objects are made by the object
// factory ("Alloc" allocates the call type's full size with OzmMem_MallocFn, "EndCreate" constructs every
// block) and deleted by it; the destructor destroys the blocks and the memory goes back to OzmMem_FreeFn.
class OzmFunctionCall_c : public OzmObj_tc<OzmFunctionCall_c, OzmEC_c>
{
public:
  OzmFunctionCall_c() = default;
  OzmFunctionCall_c(const OzmFunctionCall_c &) = delete; // the blocks lie beyond the class
  OzmFunctionCall_c &operator=(const OzmFunctionCall_c &) = delete;
  ~OzmFunctionCall_c() override;

  static void *operator new(size_t nSize);
  static void operator delete(void *p);

  // The "Alloc" handler of "OzmFunctionCall" itself: a call without functions.
  static void Alloc(OzmObj_c *, OzmEC_c *pContext);

  // The block of the current function, or of the given one; null for an index outside the owner's list.
  void *GetArguments() const { return GetArguments(nFunctionIndex); }
  void *GetArguments(int32_t nIndex) const;
  // The value of the argument member with that registered name ("Rotate_0_TestString", looked up as
  // members are) when its value type is uValueTypeID or derives from it; null otherwise.
  void *FindArgument(const char *szName, uint16_t uValueTypeID) const;

  int64_t nTargetID = -1; // the object the function last ran on
  int32_t nFunctionIndex = -1;
  const OzmObjFunctionsBase_c *pDescriptor = nullptr;
  int32_t isArgumentsConstructed = 0; // set once "EndCreate" built the blocks
};

// The functions of one owner type. A declaration (OzmObjFunctions_tc) lives on the stack of the owner's
// registration code; its commit registers the call type and keeps a copy in the process-wide maps, which
// the descriptor interface hands out. Records never move once committed.
class OzmObjFunctionsBase_c : public Ozm::KavraLib::IObjectTypeFunctionsDescriptor
{
public:
  typedef void (*BlockFn_t)(void *pBlock);

  // Runs one function on a target with the address of the function's block.
  class OzmObjFunctionDelegate_c
  {
  public:
    virtual ~OzmObjFunctionDelegate_c() = default;
    virtual void Call(OzmObj_c *pTarget, void *pArguments) = 0;
  };

  // Calls a member function of the owner class. The numbered kinds pass argument k at the block address
  // plus aArgumentOffsets[k], taken from the k-th declared argument.
  class OzmObjFunctionDelegateMember_c : public OzmObjFunctionDelegate_c
  {
  public:
    int32_t nArgumentCount = 0; // of the member function; -1 when it takes the whole structure
    int32_t aArgumentOffsets[3] = {-1, -1, -1};
    uint32_t aArgumentSizes[3] = {0, 0, 0}; // sizes of the C++ argument types

  protected:
    template <typename A> A *Argument(void *pArguments, int32_t k) const
    {
      return reinterpret_cast<A *>(static_cast<char *>(pArguments) + aArgumentOffsets[k]);
    }
  };

  class ArgumentRecord_c : public Ozm::KavraLib::IFunctionArgDescriptor
  {
  public:
    const char *GetName() const override { return sName.GetNonNullBuffer(); }
    const Ozm::KavraLib::IPropertyDescriptor *GetSubObjType() const override;
    bool IsInput() const override { return isInput; }
    bool IsOutput() const override { return isOutput; }

    OzmBasicString_c sName;
    OzmBasicString_c sDescription;
    OzmBasicString_c sValueTypeName;
    OzmBasicString_c sRegisteredName; // "<function>_<index>_<argument>" once committed
    int32_t nRelativeOffset = 0;      // in the function's argument structure
    int32_t nAbsoluteOffset = -1;     // in a call object, once committed
    int32_t nFlags = 0;               // 0: OZMFUNCTIONARG_DEFAULT_FLAGS
    OzmSubObjTypeContext_c *pTypeContext = nullptr;
    const OzmSubObjType_c *pSubObjType = nullptr; // the member on the call type, once committed
    bool isInput = false;
    bool isOutput = false;
  };

  class FunctionRecord_c : public Ozm::KavraLib::IFunctionDescriptor
  {
  public:
    FunctionRecord_c() : lcArguments("lcArguments") {}
    const char *GetName() const override { return sName.GetNonNullBuffer(); }
    const char *GetDescription() const override { return sDescription.GetNonNullBuffer(); }
    int32_t GetArgumentCount() const override { return lcArguments.GetCount(); }
    const Ozm::KavraLib::IFunctionArgDescriptor *GetArgument(int32_t nIndex) const override;

    OzmBasicString_c sName;
    OzmBasicString_c sDescription;
    OzmObjFunctionDelegate_c *pDelegate = nullptr; // owned by the delegate list
    int32_t nBlockSize = 0;
    BlockFn_t pInitialiser = nullptr; // constructs the argument structure in place
    OzmGrowingList_tc<ArgumentRecord_c> lcArguments;
    int32_t nBlockOffset = -1;      // in a call object, once committed
    BlockFn_t pFinaliser = nullptr; // destroys it
    int32_t nBlockAlignment = 1;
  };

  explicit OzmObjFunctionsBase_c(uint16_t uOwnerTypeID);
  OzmObjFunctionsBase_c(const OzmObjFunctionsBase_c &rOther) = default;
  ~OzmObjFunctionsBase_c() override = default;

  // IObjectTypeFunctionsDescriptor
  const Ozm::KavraLib::IObjectTypeDescriptor *GetObjectType() const override;
  const Ozm::KavraLib::IObjectTypeDescriptor *GetFunctionCallType() const override;
  int32_t GetFunctionCount() const override { return m_lcFunctions.GetCount(); }
  const Ozm::KavraLib::IFunctionDescriptor *GetFunction(int32_t nIndex) const override;
  Ozm::KavraLib::IOzmObj *
  CreateFunctionCall(const Ozm::KavraLib::IFunctionDescriptor *pFunction) const override;
  Ozm::KavraLib::IOzmObj *CreateFunctionCallByIndex(int32_t nIndex) const override;
  void DeleteFunctionCall(Ozm::KavraLib::IOzmObj *pCall) const override;
  Ozm::KavraLib::IOzmObj *InvokeFunction(Ozm::KavraLib::IOzmObj *pCall,
                                         Ozm::KavraLib::IOzmObj *pTarget) const override;

  int32_t FindFunction(const char *szName) const; // the first of that exact name, -1 when none
  OzmFunctionCall_c *CreateFunctionCallByName(const char *szName) const; // null for an unknown name
  // Lays out the blocks, registers the call type and its members and keeps a copy in the maps. Runs once,
  // also when it ended in a fatal error.
  void RegisterFunctionsType();

  // Appends an argument to the function declared last, in the order of the member function's
  // parameters. Declarations are engine code: a broken one is fatal.
  void AddArgument(const char *szName, const char *szDescription, const char *szValueTypeName,
                   int32_t nRelativeOffset, bool isInput, bool isOutput,
                   OzmSubObjTypeContext_c *pTypeContext = nullptr, int32_t nFlags = 0);

  const FunctionRecord_c &GetFunctionRecord(int32_t nIndex) const { return m_lcFunctions[nIndex]; }
  uint16_t GetOwnerTypeID() const { return m_uOwnerTypeID; }
  uint16_t GetCallTypeID() const { return m_uCallTypeID; }
  int32_t GetCallSize() const { return m_nCallSize; }
  bool IsRegistered() const { return m_isRegistered; }

protected:
  // Appends a function; the delegate goes to the delegate list.
  void AppendFunction(const char *szName, const char *szDescription,
                      OzmObjFunctionDelegateMember_c *pDelegate, int32_t nBlockSize, int32_t nBlockAlignment,
                      BlockFn_t pInitialiser, BlockFn_t pFinaliser);

private:
  OzmGrowingList_tc<FunctionRecord_c> m_lcFunctions{"lcFunctions"};
  int32_t m_nCallSize = -1;
  bool m_isRegistered = false;
  uint16_t m_uOwnerTypeID = 0;
  uint16_t m_uCallTypeID = 0;
  OzmObjFunctionDelegateMember_c *m_pLastDelegate = nullptr; // of the function declared last
  bool m_isCommitStarted = false;
};

// The declaration over the owner class T (derived from OzmObj_c). ARGS is a function's argument
// structure; the member function takes no argument, pointers to its first one to three arguments, or a
// pointer to the whole structure. The destructor commits.
template <typename T> class OzmObjFunctions_tc : public OzmObjFunctionsBase_c
{
public:
  class OzmObjFunctionDelegateMember0_c : public OzmObjFunctionDelegateMember_c
  {
  public:
    typedef void (T::*Member_t)();
    explicit OzmObjFunctionDelegateMember0_c(Member_t pMember) : m_pMember(pMember) {}
    void Call(OzmObj_c *pTarget, void *) override { (static_cast<T *>(pTarget)->*m_pMember)(); }

  private:
    Member_t m_pMember;
  };

  template <typename A1> class OzmObjFunctionDelegateMember1_tc : public OzmObjFunctionDelegateMember_c
  {
  public:
    typedef void (T::*Member_t)(A1 *);
    explicit OzmObjFunctionDelegateMember1_tc(Member_t pMember) : m_pMember(pMember) {}
    void Call(OzmObj_c *pTarget, void *pArguments) override
    {
      (static_cast<T *>(pTarget)->*m_pMember)(this->template Argument<A1>(pArguments, 0));
    }

  private:
    Member_t m_pMember;
  };

  template <typename A1, typename A2>
  class OzmObjFunctionDelegateMember2_tc : public OzmObjFunctionDelegateMember_c
  {
  public:
    typedef void (T::*Member_t)(A1 *, A2 *);
    explicit OzmObjFunctionDelegateMember2_tc(Member_t pMember) : m_pMember(pMember) {}
    void Call(OzmObj_c *pTarget, void *pArguments) override
    {
      (static_cast<T *>(pTarget)->*m_pMember)(this->template Argument<A1>(pArguments, 0),
                                              this->template Argument<A2>(pArguments, 1));
    }

  private:
    Member_t m_pMember;
  };

  template <typename A1, typename A2, typename A3>
  class OzmObjFunctionDelegateMember3_tc : public OzmObjFunctionDelegateMember_c
  {
  public:
    typedef void (T::*Member_t)(A1 *, A2 *, A3 *);
    explicit OzmObjFunctionDelegateMember3_tc(Member_t pMember) : m_pMember(pMember) {}
    void Call(OzmObj_c *pTarget, void *pArguments) override
    {
      (static_cast<T *>(pTarget)->*m_pMember)(this->template Argument<A1>(pArguments, 0),
                                              this->template Argument<A2>(pArguments, 1),
                                              this->template Argument<A3>(pArguments, 2));
    }

  private:
    Member_t m_pMember;
  };

  template <typename ARGS>
  class OzmObjFunctionDelegateMemberWithArgsTuple_tc : public OzmObjFunctionDelegateMember_c
  {
  public:
    typedef void (T::*Member_t)(ARGS *);
    explicit OzmObjFunctionDelegateMemberWithArgsTuple_tc(Member_t pMember) : m_pMember(pMember)
    {
      nArgumentCount = -1;
    }
    void Call(OzmObj_c *pTarget, void *pArguments) override
    {
      (static_cast<T *>(pTarget)->*m_pMember)(static_cast<ARGS *>(pArguments));
    }

  private:
    Member_t m_pMember;
  };

  explicit OzmObjFunctions_tc(uint16_t uOwnerTypeID) : OzmObjFunctionsBase_c(uOwnerTypeID)
  {
    static_assert(std::is_base_of_v<OzmObj_c, T>, "functions run on engine objects");
  }
  ~OzmObjFunctions_tc() override { RegisterFunctionsType(); }
  OzmObjFunctions_tc(const OzmObjFunctions_tc &) = delete;
  OzmObjFunctions_tc &operator=(const OzmObjFunctions_tc &) = delete;

  template <typename ARGS>
  void AddFunction(const char *szName, const char *szDescription, void (T::*pMember)())
  {
    Append<ARGS>(szName, szDescription, new OzmObjFunctionDelegateMember0_c(pMember), {});
  }
  template <typename ARGS, typename A1>
  void AddFunction(const char *szName, const char *szDescription, void (T::*pMember)(A1 *))
  {
    Append<ARGS>(szName, szDescription, new OzmObjFunctionDelegateMember1_tc<A1>(pMember), {sizeof(A1)});
  }
  template <typename ARGS, typename A1, typename A2>
  void AddFunction(const char *szName, const char *szDescription, void (T::*pMember)(A1 *, A2 *))
  {
    Append<ARGS>(szName, szDescription, new OzmObjFunctionDelegateMember2_tc<A1, A2>(pMember),
                 {sizeof(A1), sizeof(A2)});
  }
  template <typename ARGS, typename A1, typename A2, typename A3>
  void AddFunction(const char *szName, const char *szDescription, void (T::*pMember)(A1 *, A2 *, A3 *))
  {
    Append<ARGS>(szName, szDescription, new OzmObjFunctionDelegateMember3_tc<A1, A2, A3>(pMember),
                 {sizeof(A1), sizeof(A2), sizeof(A3)});
  }
  template <typename ARGS>
  void AddFunctionWithArgs(const char *szName, const char *szDescription, void (T::*pMember)(ARGS *))
  {
    Append<ARGS>(szName, szDescription, new OzmObjFunctionDelegateMemberWithArgsTuple_tc<ARGS>(pMember), {});
  }

private:
  template <typename ARGS>
  void Append(const char *szName, const char *szDescription, OzmObjFunctionDelegateMember_c *pDelegate,
              std::initializer_list<size_t> lSizes)
  {
    static_assert(std::is_default_constructible_v<ARGS>, "argument structures are built in place");
    int32_t k = 0;
    for (size_t nSize : lSizes)
      pDelegate->aArgumentSizes[k++] = (uint32_t)nSize;
    if (pDelegate->nArgumentCount != -1) pDelegate->nArgumentCount = (int32_t)lSizes.size();
    AppendFunction(
        szName, szDescription, pDelegate, (int32_t)sizeof(ARGS), (int32_t)alignof(ARGS),
        [](void *pBlock) { ::new (pBlock) ARGS(); },
        [](void *pBlock) { static_cast<ARGS *>(pBlock)->~ARGS(); });
  }
};

// Start-up: the call type "OzmFunctionCall" (base "OzmEC", category "ProxyLib"), before any owner
// declares functions; no event type goes with it. Shut-down: every call type, the descriptors and the
// delegates. Both are safe to repeat.
void OzmObjFunctions_RegisterCallType();
void OzmObjFunctions_UnregisterAll();
uint16_t OzmFunctionCall_GetTypeID();

// The committed descriptors; null when the type declared no functions (functions are not inherited).
const OzmObjFunctionsBase_c *OzmObjFunctions_FindByOwnerType(uint16_t uOwnerTypeID);
const OzmObjFunctionsBase_c *OzmObjFunctions_FindByCallType(uint16_t uCallTypeID);
// The delegate list owns every delegate a declaration made.
void OzmObjFunctions_AddDelegate(OzmObjFunctionsBase_c::OzmObjFunctionDelegate_c *pDelegate);

// The handlers of every call type: "Alloc" and "EndCreate" (which constructs all blocks).
void OzmObjFunctions_AllocCall(OzmObj_c *, OzmEC_c *pContext);
void OzmObjFunctions_InitArguments(OzmObj_c *pObj, OzmEC_c *);
