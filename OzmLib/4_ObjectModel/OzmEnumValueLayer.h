#pragma once
// The enumerator layer that the type descriptor reads value lists through: value-list type contexts,
// and "GetEnumList" asked of a type, answered in storage that outlives the question.

void OzmEnumValueLayer_Install();
void OzmEnumValueLayer_Remove();
