#pragma once
// Nodes of a parsed combine-property expression. The parser builds leaf, min/max and conditional nodes
// through the constructors below; a node owns its operands, the root belongs to the parser's caller.

#include <cstdint>
#include <memory>

class OzmCombineExpressionNode_c
{
public:
  // Kinds built here; the parser also uses 10 .. 16, 19 .. 26 and 28.
  enum Kind_e : int32_t
  {
    KIND_CONSTANT = 0,
    KIND_INPUT_A = 1,      // .. 4 for D
    KIND_NOVALUE_OF_A = 5, // .. 8 for D
    KIND_NOVALUE = 9,
    KIND_MIN = 17,
    KIND_MAX = 18,
    KIND_CONDITIONAL = 27,
    KIND_ERROR = 28,
  };

  // Each returns a new node (owned by the caller), or null when no memory could be had; the node takes
  // ownership of its operands (also when it could not be made: they are freed then).
  static OzmCombineExpressionNode_c *CreateConstant(double rValue);
  static OzmCombineExpressionNode_c *CreateInputA() { return CreateLeaf(KIND_INPUT_A); }
  static OzmCombineExpressionNode_c *CreateInputB() { return CreateLeaf(KIND_INPUT_A + 1); }
  static OzmCombineExpressionNode_c *CreateInputC() { return CreateLeaf(KIND_INPUT_A + 2); }
  static OzmCombineExpressionNode_c *CreateInputD() { return CreateLeaf(KIND_INPUT_A + 3); }
  static OzmCombineExpressionNode_c *CreateNoValueOfA() { return CreateLeaf(KIND_NOVALUE_OF_A); }
  static OzmCombineExpressionNode_c *CreateNoValueOfB() { return CreateLeaf(KIND_NOVALUE_OF_A + 1); }
  static OzmCombineExpressionNode_c *CreateNoValueOfC() { return CreateLeaf(KIND_NOVALUE_OF_A + 2); }
  static OzmCombineExpressionNode_c *CreateNoValueOfD() { return CreateLeaf(KIND_NOVALUE_OF_A + 3); }
  static OzmCombineExpressionNode_c *CreateNoValue() { return CreateLeaf(KIND_NOVALUE); }
  static OzmCombineExpressionNode_c *CreateMin(OzmCombineExpressionNode_c *pX,
                                               OzmCombineExpressionNode_c *pY);
  static OzmCombineExpressionNode_c *CreateMax(OzmCombineExpressionNode_c *pX,
                                               OzmCombineExpressionNode_c *pY);
  static OzmCombineExpressionNode_c *CreateConditional(OzmCombineExpressionNode_c *pX,
                                                       OzmCombineExpressionNode_c *pY,
                                                       OzmCombineExpressionNode_c *pZ);

  int32_t GetKind() const { return m_nKind; }
  const OzmCombineExpressionNode_c *GetChild(int i) const { return m_apChild[i].get(); }
  double GetValue() const { return m_rValue; }
  const char *GetMessage() const { return m_szMessage; }

private:
  static OzmCombineExpressionNode_c *CreateLeaf(int32_t nKind);
  static OzmCombineExpressionNode_c *CreateWith(int32_t nKind, OzmCombineExpressionNode_c *pX,
                                                OzmCombineExpressionNode_c *pY,
                                                OzmCombineExpressionNode_c *pZ);

  int32_t m_nKind = 0;
  std::unique_ptr<OzmCombineExpressionNode_c> m_apChild[3];
  double m_rValue = 0;
  const char *m_szMessage = nullptr;
};

// The part of the combine expression parser that reports what a parsed expression uses.
class OzmCombineExpressionParser_c
{
public:
  void SetRoot(std::unique_ptr<OzmCombineExpressionNode_c> pRoot) { m_pRoot = std::move(pRoot); }
  const OzmCombineExpressionNode_c *GetRoot() const { return m_pRoot.get(); }
  // The highest input letter the expression uses, 1 (A) .. 4 (D); 0 when none.
  int32_t GetHighestInput() const;

private:
  std::unique_ptr<OzmCombineExpressionNode_c> m_pRoot;
};
