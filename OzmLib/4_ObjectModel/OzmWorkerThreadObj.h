#pragma once
// The object that stands for the event thread's workers in the workgroup tree: the event thread makes one
// when it starts, as a child of the object that stands for the thread, and keeps it.

#include "4_ObjectModel/OzmObj.h"

class OzmWorkerThreadObj_c : public OzmObj_tc<OzmWorkerThreadObj_c>
{
public:
  void GetTypeDisplayName(OzmString_c *pText) const override; // "Worker Thread"
};

// Registers "OzmWorkerThreadObj" (base "OzmObj") with its allocator and an empty "EndCreate" handler;
// returns its id.
uint16_t OzmWorkerThreadObj_Register();
void OzmWorkerThreadObj_Unregister();
