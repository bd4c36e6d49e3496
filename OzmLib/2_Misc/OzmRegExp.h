#pragma once
// The engine's small pattern matcher: regular expressions and file-name wildcards compiled into a
// chain of elements. A match always starts at the first character of the text and is a prefix
// match: it returns how many characters matched, and callers that need the whole text compare that
// length with the text's. Repetitions are greedy and take the longest overall match.
//
// Patterns may come from outside (masks, client texts): an invalid pattern compiles to null and
// never matches, matching uses no recursion per character, a pattern has a bounded number of
// repetitions, repetition results are remembered per text position once a match gets expensive, and
// a match that would still take too many steps is answered with no match.

#include <cstdint>

namespace OzmRegExp {

// Limits that keep hostile patterns harmless.
constexpr int kMaxRepetitions = 256; // more make the pattern invalid (they nest the matcher)
// Steps allowed per match or search call: this many plus kStepsPerCharacter per text character.
constexpr int64_t kMaxMatchSteps = 1 << 24;
constexpr int64_t kStepsPerCharacter = 16;
// Steps after which repetition results are remembered; cheap matches allocate nothing.
constexpr int64_t kMemoAfterSteps = 4096;

struct RECapture
{
  int32_t nStart; // positions in the text, counted in characters from its first one
  int32_t nEnd;
};

// Group captures indexed by group number; grows with empty pairs to reach the group written.
class RECaptureList
{
public:
  RECaptureList() = default;
  ~RECaptureList();
  RECaptureList(const RECaptureList &) = delete;
  RECaptureList &operator=(const RECaptureList &) = delete;

  int32_t GetCount() const { return m_nCount; }
  const RECapture &operator[](int32_t nGroup) const { return m_pItems[nGroup]; }
  RECapture &At(int32_t nGroup); // grows the list when needed
  void Clear() { m_nCount = 0; }

private:
  RECapture *m_pItems = nullptr;
  int32_t m_nCount = 0;
  int32_t m_nCapacity = 0;
};

class REBase;

struct REState
{
  REState() = default;
  ~REState();
  REState(const REState &) = delete;
  REState &operator=(const REState &) = delete;

  int32_t nLength = 0; // of the last match
  bool isIgnoreCase = false;
  RECaptureList *pCaptures = nullptr; // grows to the highest group written
  int64_t nMemoAfterSteps = kMemoAfterSteps;

  // Set up by the matching functions for one text and one chain.
  const char *pTextStart = nullptr;
  const char *pTextEnd = nullptr;
  REBase *pChain = nullptr;
  int64_t nStepsLeft = 0;
  int64_t nStepsGiven = 0;
  bool isAborted = false;
  bool isMemoTried = false;
  int32_t *pMemo = nullptr; // repetition results by (repetition, text position)
};

enum REKind : uint8_t
{
  kREChar,
  kREAnyChar,
  kRECharClass,
  kRESubBegin,
  kRESubEnd,
  kRESubExpression
};

// One element of a chain; deleting an element deletes the rest of its chain.
class REBase
{
public:
  explicit REBase(REKind eKind) : eKind(eKind) {}
  virtual ~REBase();
  REBase(const REBase &) = delete;
  REBase &operator=(const REBase &) = delete;

  // Matches this element and the rest of the chain at the position; the length goes to the state.
  bool Match(REState &oState, const char *pPosition);

  REBase *pNext = nullptr;
  const REKind eKind;
};

class REChar : public REBase
{
public:
  explicit REChar(char c) : REBase(kREChar), c(c) {}
  char c;
};

class REAnyChar : public REBase
{
public:
  REAnyChar() : REBase(kREAnyChar) {}
};

// Case is never ignored in a class.
class RECharClass : public REBase
{
public:
  explicit RECharClass(bool isPositive) : REBase(kRECharClass), isPositive(isPositive) {}
  void Add(unsigned char c) { auSet[c >> 6] |= (uint64_t)1 << (c & 63); }
  bool Contains(unsigned char c) const { return (auSet[c >> 6] >> (c & 63)) & 1; }
  uint64_t auSet[4] = {0, 0, 0, 0};
  bool isPositive;
};

class RESubBegin : public REBase
{
public:
  explicit RESubBegin(int32_t nGroup) : REBase(kRESubBegin), nGroup(nGroup) {}
  int32_t nGroup;
};

class RESubEnd : public REBase
{
public:
  explicit RESubEnd(int32_t nGroup) : REBase(kRESubEnd), nGroup(nGroup) {}
  int32_t nGroup;
};

constexpr int32_t kUnlimited = -1;

// The element (a chain of length one, owned) repeated nMin to nMax times.
class RESubExpression : public REBase
{
public:
  RESubExpression(REBase *pElement, int32_t nMin, int32_t nMax, int32_t nIndex = -1)
      : REBase(kRESubExpression), pElement(pElement), nMin(nMin), nMax(nMax), nIndex(nIndex)
  {}
  ~RESubExpression() override;
  REBase *pElement;
  int32_t nMin;
  int32_t nMax;   // kUnlimited for no limit
  int32_t nIndex; // number of the repetition in its pattern, -1 when unknown
};

// Null for an empty or invalid pattern.
REBase *Compile(const char *szPattern);
REBase *CompileWildcard(const char *szPattern);

// Out values may be null. The length is 0 when there is no match or the pattern is invalid.
bool MatchPrefix(int32_t *pLength, const char *szPattern, const char *szText, bool isIgnoreCase,
                 RECaptureList *pCaptures = nullptr);
bool MatchWildcard(int32_t *pLength, const char *szPattern, const char *szText, bool isIgnoreCase);
// Tries every start position before the terminating zero; the first that matches wins. Without a
// match the length is 0 and the position -1.
bool SearchCompiled(int32_t *pLength, int32_t *pPosition, REBase *pChain, const char *szText,
                    bool isIgnoreCase, RECaptureList *pCaptures = nullptr);
bool Search(int32_t *pLength, int32_t *pPosition, const char *szPattern, const char *szText,
            bool isIgnoreCase, RECaptureList *pCaptures = nullptr);

} // namespace OzmRegExp
