#include "0_BasicTypes/OzmGeometry/OzmCombineExpressionNode.h"

#include <algorithm>
#include <new>

OzmCombineExpressionNode_c *OzmCombineExpressionNode_c::CreateWith(int32_t nKind,
                                                                   OzmCombineExpressionNode_c *pX,
                                                                   OzmCombineExpressionNode_c *pY,
                                                                   OzmCombineExpressionNode_c *pZ)
{
  std::unique_ptr<OzmCombineExpressionNode_c> apOperand[3] = {
      std::unique_ptr<OzmCombineExpressionNode_c>(pX), std::unique_ptr<OzmCombineExpressionNode_c>(pY),
      std::unique_ptr<OzmCombineExpressionNode_c>(pZ)};
  OzmCombineExpressionNode_c *pNode = new (std::nothrow) OzmCombineExpressionNode_c;
  if (!pNode) return nullptr;
  pNode->m_nKind = nKind;
  for (int i = 0; i < 3; i++)
    pNode->m_apChild[i] = std::move(apOperand[i]);
  return pNode;
}

OzmCombineExpressionNode_c *OzmCombineExpressionNode_c::CreateLeaf(int32_t nKind)
{
  return CreateWith(nKind, nullptr, nullptr, nullptr);
}

OzmCombineExpressionNode_c *OzmCombineExpressionNode_c::CreateConstant(double rValue)
{
  OzmCombineExpressionNode_c *pNode = CreateLeaf(KIND_CONSTANT);
  if (pNode) pNode->m_rValue = rValue;
  return pNode;
}

OzmCombineExpressionNode_c *OzmCombineExpressionNode_c::CreateMin(OzmCombineExpressionNode_c *pX,
                                                                  OzmCombineExpressionNode_c *pY)
{
  return CreateWith(KIND_MIN, pX, pY, nullptr);
}

OzmCombineExpressionNode_c *OzmCombineExpressionNode_c::CreateMax(OzmCombineExpressionNode_c *pX,
                                                                  OzmCombineExpressionNode_c *pY)
{
  return CreateWith(KIND_MAX, pX, pY, nullptr);
}

OzmCombineExpressionNode_c *OzmCombineExpressionNode_c::CreateConditional(OzmCombineExpressionNode_c *pX,
                                                                          OzmCombineExpressionNode_c *pY,
                                                                          OzmCombineExpressionNode_c *pZ)
{
  return CreateWith(KIND_CONDITIONAL, pX, pY, pZ);
}

static int32_t HighestInput(const OzmCombineExpressionNode_c *pNode)
{
  if (!pNode) return 0;
  int32_t nKind = pNode->GetKind(), nHighest = 0;
  if (nKind >= OzmCombineExpressionNode_c::KIND_INPUT_A && nKind < OzmCombineExpressionNode_c::KIND_NOVALUE)
    nHighest = (nKind - 1) % 4 + 1;
  for (int i = 0; i < 3; i++)
    nHighest = std::max(nHighest, HighestInput(pNode->GetChild(i)));
  return nHighest;
}

int32_t OzmCombineExpressionParser_c::GetHighestInput() const
{
  return HighestInput(m_pRoot.get());
}
