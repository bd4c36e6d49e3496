#pragma once
// The save and load commands of scene objects (OzmSceneObj_c::SaveToDirectory, Save, ReloadWithMode,
// LoadIntoContainer, LoadFromPath), carried out with the object-file driver (OzmObjSerialization.h).
//
// An object is saved into one object file, directory + "/" + serialization name + ".osf" (the name made from
// the object's id when it has none), with every persisted object below it stored inline. The file is
// written to a temporary beside it and renamed over the old one, so an interrupted save leaves the previous
// file; an unchanged file is left as it is. Saving never deletes anything it did not write itself: foreign
// files and folders in the directory stay, and a failed save into a folder it created removes only what is
// empty.
//
// Installed into the scene object at engine start; the commands run on the object's thread.

// Installs and removes the commands of the scene object.
void OzmSceneObjPersistence_Install();
void OzmSceneObjPersistence_Uninstall();
