#pragma once
// The save and load commands of scene objects (OzmSceneObj_c::SaveToDirectory, Save, ReloadWithMode,
// LoadIntoContainer, LoadFromPath), carried out with the object-file driver (OzmObjSerialization.h).
//
// An object is saved into its own file, directory + "/" + serialization name + ".osf" (the name made from
// the object's id when it has none or when it would leave the directory). The objects of its further
// object lists get files of their own in a sub-directory named after the list (the owner's file lists their
// ids), unless the object keeps them inline. SaveToDirectory writes every planned file; Save writes only
// what changed, each to a ".new" temporary that replaces the old file when it differs. Saving never deletes
// anything it did not write itself: foreign files and folders in the directory stay, and a failed save
// removes only its own files and the folders it made when they are empty.
//
// The default answer of scene objects to "RequestSerializationInfo" is installed with the commands.
//
// Installed into the scene object at engine start; the commands run on the object's thread.

// Installs and removes the commands of the scene object.
void OzmSceneObjPersistence_Install();
void OzmSceneObjPersistence_Uninstall();

class OzmEC_c;
class OzmSceneObj_c;
// The directory the object's own file would have if its hierarchy were saved under szPath: a new
// "GenericMessage" context whose Message is that directory, or an exception context. The caller releases it.
OzmEC_c *OzmSceneObjPersistence_QuerySerializationDirectory(OzmSceneObj_c *pObj, const char *szPath);

// The process-wide serializable-object interfaces the object-model interface hands out (made on first
// request, alive until process exit). The object interface is the stand-alone one's first part.
namespace Ozm::KavraLib {
class ISerializableObject;
class IStandAloneSerializableObject;
class ISerializableManager;
class ISerializableSessionManager;
} // namespace Ozm::KavraLib
Ozm::KavraLib::ISerializableObject *OzmSceneObjPersistence_GetSerializableObject();
Ozm::KavraLib::IStandAloneSerializableObject *OzmSceneObjPersistence_GetStandAloneSerializableObject();
Ozm::KavraLib::ISerializableManager *OzmSceneObjPersistence_GetSerializableManager();
Ozm::KavraLib::ISerializableSessionManager *OzmSceneObjPersistence_GetSerializableSessionManager();
