#pragma once

#include <QWidget>

class CDisplaySystemGroupWidget;
class CGenerationEditor;
class CGenerationEditorHost;
class CMenuButton;
class QPushButton;
class QSurfaceFormat;

// The contents of the "Generation" dock: the generation editor's view with a ribbon of commands
// above it and a tool bar of scene-object counts below it, kept up to date by UpdateToolbar.
class CGenerationEditorDockWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CGenerationEditorDockWidget(QWidget* pParent);

    // Creates the editor, the frame in the given surface format and the buttons; once.
    void BuildRibbon(const QSurfaceFormat& format);
    void UpdateToolbar();
    // Reaches the active tree window for the scene-object menus; also handed to the editor.
    void SetHost(CGenerationEditorHost* pHost);
    CGenerationEditor* GetEditor() const { return m_pEditor; }
    CDisplaySystemGroupWidget* GetFrame() const { return m_pFrame; }

public slots:
    void slotZoomAll();
    void slotRename();
    void slotArrange();
    void slotRandomize();
    void slotReset();
    void slotAdd();
    void slotTarget();
    void slotLock();
    void slotDelete();
    void slotToggleVisibility();
    void SlotWindowLayout();
    void SlotOptions();
    void SlotUpgrade();
    void SlotGeneratorActions();
    void SlotForces();
    void SlotCollisionObjects();
    void SlotSceneCameras();
    void SlotProjectors();
    void SlotMeshHelpers();

private:
    void ShowSceneObjectMenu(int nKind);

    CGenerationEditor* m_pEditor = nullptr; // owned by the frame's view
    CGenerationEditorHost* m_pHost = nullptr; // not owned
    CDisplaySystemGroupWidget* m_pFrame = nullptr;
    CMenuButton* m_pAddButton = nullptr;
    CMenuButton* m_pOptionsButton = nullptr;
    CMenuButton* m_pActionsButton = nullptr;
    QPushButton* m_pRandomizeButton = nullptr;
    QPushButton* m_pUpgradeButton = nullptr;
    CMenuButton* m_pForcesButton = nullptr;
    CMenuButton* m_pCollisionObjectsButton = nullptr;
    CMenuButton* m_pSceneCamerasButton = nullptr;
    CMenuButton* m_pProjectorsButton = nullptr;
    CMenuButton* m_pMeshHelpersButton = nullptr;
};
