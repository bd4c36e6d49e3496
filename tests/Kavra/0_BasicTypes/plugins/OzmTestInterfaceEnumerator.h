#pragma once
// The enumerator that the plug-in host tests hand to their test plug-ins: the table of the engine's
// interface enumerator (destructor, then GetInterface by name), so a plug-in asks it as it would ask the
// engine.

class OzmTestInterfaceEnumerator
{
public:
  virtual ~OzmTestInterfaceEnumerator() {}
  virtual void *GetInterface(const char *szName) = 0;
};
