#pragma once
// A small object graph written through the object-file writer: objects, properties in attribute and
// element form, list items, composites, inline and listed managers, contexts, file references, texts
// that need escaping and every element that self-closes. The golden file and the round trip share it.

#include "4_ObjectModel/OzmXMLSerializer.h"

namespace OzmObjectFileTest {

inline void WriteAttribute(OzmXMLSerializer_c &rWriter, const char *szType, const char *szName,
                           const char *szValue)
{
  rWriter.BeginProperty(szType, szName, true);
  rWriter.WritePropertyValue(szValue, true);
  rWriter.EndProperty(true);
}

// Returns the number of objects written (the count hint of the frame).
inline int32_t WriteSampleGraph(OzmXMLSerializer_c &rWriter)
{
  rWriter.BeginObject("OzmScene", 1001);
  rWriter.WriteFile("Volume", "data/volume.ocs", "/abs/<dir>/volume.ocs&1");
  rWriter.WriteFile("Cache", nullptr, nullptr);
  WriteAttribute(rWriter, "OzmString", "Name", "Main \"scene\" <1> & 'more'");
  WriteAttribute(rWriter, "N32Slider1_500", "Quality", "42");
  WriteAttribute(rWriter, "R32Wheel", "Angle", "1.5");
  WriteAttribute(rWriter, "OzmString", "Comment", "");
  rWriter.BeginProperty("OzmStringGrowingList", "Tags", false);
  rWriter.WritePropertyValue("a<b & \"c\" >", false);
  rWriter.WritePropertyValue(" lead", false);
  rWriter.WritePropertyValue("trail ", false);
  rWriter.WritePropertyValue("", false); // writes nothing
  rWriter.WritePropertyValue(nullptr, false);
  rWriter.EndProperty(false);
  rWriter.BeginProperty("OzmStringGrowingList", "SearchDirectories", false);
  rWriter.WritePropertyValue("/data/first", false);
  rWriter.WritePropertyValue("/data/second", false);
  rWriter.EndProperty(false);
  rWriter.BeginProperty("N32GrowingList", "Empty", false);
  rWriter.EndProperty(false);
  rWriter.BeginProperty("R32x3GrowingList", "Points", false);
  rWriter.BeginComposite("R32x3");
  WriteAttribute(rWriter, "R32", "X", "1");
  WriteAttribute(rWriter, "R32", "Y", "-2.5");
  WriteAttribute(rWriter, "R32", "Z", "3e-009");
  rWriter.EndComposite();
  rWriter.BeginComposite("R32x3");
  rWriter.EndComposite();
  rWriter.EndProperty(false);
  rWriter.BeginManager("OzmLight", "Lights", nullptr, true);
  rWriter.BeginObject("OzmLight", 2001);
  WriteAttribute(rWriter, "BOOL", "Enabled", "1");
  rWriter.EndObject();
  rWriter.BeginObject("OzmLight", 2002);
  rWriter.EndObject();
  rWriter.EndManager();
  OzmGrowingList_tc<int64_t, int32_t, 0> lIDs("OzmObjectFileTest"), lNone("OzmObjectFileTest");
  lIDs.Append(3001);
  lIDs.Append(-3002);
  rWriter.BeginManager("OzmCamera", "Cameras", &lIDs, false);
  rWriter.EndManager();
  rWriter.BeginManager("OzmCamera", "Spare", &lNone, false);
  rWriter.EndManager();
  rWriter.BeginManager("OzmView", "Views", nullptr, false);
  rWriter.EndManager();
  rWriter.WriteContext("Owner's <key>", -1234567890123, "value & \"quoted\" <x>");
  rWriter.WriteContext("NoValue", 7, nullptr);
  rWriter.EndObject();
  rWriter.BeginObject("OzmComment", 5);
  rWriter.EndObject();
  return 4;
}

} // namespace OzmObjectFileTest
