#pragma once

#include <QString>

#include <cstdint>

class QAction;

// What the generation editor and its dock ask of the window around them: the commands of the active
// tree window and the save dialog. The main window implements it; every command does nothing
// without an active tree window.
class CGenerationEditorHost
{
public:
    enum class ESceneObjectMenu
    {
        Forces,
        CollisionObjects,
        SceneCameras,
        Projectors,
        MeshHelpers
    };

    virtual ~CGenerationEditorHost() = default;

    virtual bool HasActiveTreeWindow() = 0;
    virtual void AddCollisionObject(bool bCapsule) = 0;
    virtual void GenerateCollisionPrimitives() = 0;
    // A geometry force made of the selected generators, not placed in the view.
    virtual void AddForceFromGenerators() = 0;
    // Kinds below 11 are force types; 11 and above a geometry force of library mesh kind - 11.
    virtual void AddForceOfKind(int nKind) = 0;
    // The icon of the force type tinted with the packed colour (red in the lowest byte; 0: untinted).
    virtual void SetForceActionIcon(QAction* pAction, int nForceType, std::uint32_t uColor) = 0;
    // The active tree window's menu of that kind of scene object, run at the pointer.
    virtual void ShowSceneObjectMenu(ESceneObjectMenu eKind) = 0;
    // Empty when cancelled.
    virtual QString GetSaveFileName(const QString& strCaption, const QString& strFilter) = 0;
    // After the editor deleted its generators: the active tree window deletes the rest of the
    // selection (scene objects, nodes).
    virtual void DeleteSelectedSceneObjects() = 0;
    // The active tree window's messages dialog, at the pointer.
    virtual void ShowMessagesDialog() = 0;
};
