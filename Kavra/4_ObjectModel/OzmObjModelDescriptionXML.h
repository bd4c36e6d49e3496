#pragma once
// The XML description of the type registry, written on request for tools outside the engine: every
// registered type with its members, implemented interfaces and published events, the enumerators its
// members use with their values, and the built-in default instances. Nothing in the engine reads it back.
//
// Enumerators are named once per (value type, type context, member context) and the names are kept for
// the life of the process, so that repeated descriptions name them alike.

// Writes the description to the path ('\\' taken as '/', path aliases applied). False, with a log line,
// when the path is refused or the file cannot be created or written completely.
bool OzmObjModel_SaveDescriptionXML(const char *szPath);

// The built-in default instances of the volume programs, which the descriptor of the type
// "OzmVMVolumeProgram" lists (the type itself belongs to the VM programs). Unregister removes them.
void OzmObjModelDescriptionXML_RegisterDefaultInstances();
void OzmObjModelDescriptionXML_UnregisterDefaultInstances();
