#pragma once

#include "framework/SGUID.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelGrid.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelTexture.h"
#include "framework/ZelTextureText.h"
#include "gui/kit/CQtGuiLayer.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CForceObject;
class CGenerationEditorHost;
class CGenerator;
class CLink;
class CMiniColorDialog;
class CTreeModel;
class QMenu;
class QMimeData;
class QOpenGLWidget;

// The node graph of the active tree's generators: every generator an icon on the row of its level,
// links between them, the tree's statistics under them. It lays the icons out, glides them to new
// places, answers the pointer and the keys, takes dropped assets and carries out the generator
// operations of its commands. One editor lives in the program, shown by the "Generation" dock.
class CGenerationEditor : public QObject, public CQtGuiLayer, public ZelDisplaySystem
{
    Q_OBJECT

public:
    // The editor's images, in loading order.
    enum EImage
    {
        ImageGround,
        ImageShadow,
        ImageRing,
        ImageLink,
        ImageHighlight,
        ImageArrow,
        ImageHandDrawn,
        ImageTarget,
        ImageNotSource,
        ImageHidden,
        ImageDrop,
        ImageGroupTop,
        ImageGroupTopSelected,
        ImageGroupBottom,
        ImageGroupBottomSelected,
        ImageCrosshair,
        ImageSleeping,
        ImageDot,
        ImageBlank,
        ImageBorder,
        ImageErrorBadge,
        ImageWarningBadge,
        ImageNoteBadge,
        ImageCount
    };
    // Paths below the application folder, in EImage order.
    static const std::array<const char*, ImageCount>& GetImagePaths();

    enum class EOrientation
    {
        Portrait,
        Landscape,
        Automatic
    };

    // A place on the row under the pointer where dragged generators may land (layout units).
    struct SDropSlot
    {
        float m_fX0 = 0.0f;
        float m_fY0 = 0.0f;
        float m_fX1 = 0.0f;
        float m_fY1 = 0.0f;
        // 2 before the first generator of the row, 1 between two or the whole of an empty row, 0 after the last.
        int m_eKind = 1;
        // Generators of the row left of the gap.
        int m_nIndex = 0;
    };

    // A force dot drawn by the last frame, in world units.
    struct SIconHit
    {
        std::array<float, 4> m_afRect = {0.0f, 0.0f, 0.0f, 0.0f};
        CForceObject* m_pForce = nullptr;
    };

    CGenerationEditor();
    ~CGenerationEditor() override;

    // ---- Attachment ----
    // The tree shown, or null; lays the new tree out and frames it.
    void SetModel(CTreeModel* pModel);
    CTreeModel* GetModel() const { return m_pModel; }
    // The widget that shows the editor; the pointer shapes go to it.
    void SetWidget(QOpenGLWidget* pWidget);
    QOpenGLWidget* GetWidget() const { return m_pWidget; }
    // The messages a generator's badge stands for, one line each.
    static QString MessageBadgeToolTip(CGenerator* pGenerator);
    // The number on a link into the generator: the nodes it made, for a batch its leaves.
    static QString LinkLabel(CGenerator* pTarget);
    bool HasSelectedGenerator() const;

    // ---- Switches shared by every editor, stored in the settings ----
    static bool IsLandscape() { return s_bLandscape; }
    static bool IsCompact() { return s_bCompact; }
    static bool IsAutomaticOrientation() { return s_bAutoOrient; }
    static bool ShowsAllNames() { return s_bShowAllNames; }
    int GetStatisticsMode() const { return m_nStatisticsMode; }
    // Store their settings and glide the icons to their new places.
    void SetCompact(bool bCompact);
    void SetOrientation(EOrientation eOrientation);
    void SetShowAllNames(bool bShowAll);
    // 0 none, 1 total time, 2 average time, 3 polygon count.
    void SetStatisticsMode(int nMode);
    // The next draw frames the whole layout.
    void SetZoomPending() { m_bZoomPending = true; }

    // ---- Layout ----
    void ComputeLayout();
    void ArrangeLayout();
    void MoveLevelToFront(int nLevel);
    void UpdateOrderValues();
    // Layout units: min x, min y, max x, max y.
    const std::array<float, 4>& GetLayoutBounds() const { return m_afBounds; }
    // Advances the icon glide; true while it runs.
    bool AnimationStep();
    float GetAnimationT() const { return m_fAnimationT; }
    bool UpdateDropRow();
    int GetPointerRow() const { return m_nPointerRow; }
    const ZelGrid& GetView() const { return m_view; }
    // A layout point in world units and back, by the orientation.
    static std::array<float, 2> LayoutToWorld(float fX, float fY);
    static std::array<float, 2> WorldToLayout(float fX, float fY);

    // ---- Display system ----
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void InitializeGL() override;
    void MouseDown(ZelMouseState& mouse) override;
    void MouseDoubleClick(ZelMouseState& mouse) override;
    void MouseUp(ZelMouseState& mouse) override;
    void MouseWheel(ZelMouseState& mouse, int nDelta) override;
    bool MouseMove(ZelMouseState& mouse, int nDeltaX, int nDeltaY, bool& bReanchor) override;
    void Draw() override;
    void SetWindowSize(int nWidth, int nHeight) override;
    void RequestRedraw() override;
    void Zoom(int nKind) override;
    void GetClearColor(float afColor[4]) const override;

    // ---- GUI layer ----
    void KeyPressEvent(QKeyEvent* pEvent) override;
    void DropEvent(QDropEvent* pEvent) override;
    void DragMoveEvent(QDragMoveEvent* pEvent) override;

    // ---- Pointer ----
    bool UpdateHover();
    CGenerator* GetHoverGenerator() const { return m_pHoverGenerator; }
    bool ClickSelect(bool bClearFirst);
    bool PickLink();
    // A rectangle in layout units: x0, y0, x1, y1.
    void SelectInRect(const std::array<float, 4>& afRect);
    void PickIconHit(float fWorldX, float fWorldY);
    void BeginGeneratorDrag(float fLayoutX, float fLayoutY);
    void EndGeneratorDrag();
    void UpdateDropSlots();
    void DropGenerators(float fLayoutX, float fLayoutY);
    bool IsDragging() const { return !m_mapDraggedGenerators.empty(); }
    bool IsDragged(const CGenerator* pGenerator) const;
    const std::vector<SDropSlot>& GetDropSlots() const { return m_vecDropSlots; }
    void LinkHoverToSelected();
    void UpdateHasChildLinks();

    // ---- Asset drops ----
    // The data of a drag dropped at a pixel of the widget (origin top left): the record of the first
    // asset-pane format it offers.
    void DropAsset(const QMimeData& data, float fPixelX, float fPixelY);

    // ---- Generator operations ----
    void AddDefaultGenerator(int nTemplate);
    void AddDefaultGeneratorUnderSelection(int nTemplate);
    void RevealSelectedGenerators();
    void ConvertGenerator(CGenerator* pGenerator, const QString& strTypeKey);
    void ConvertBatchedLeaves();
    void DeleteSelection();
    void DuplicateSelection();
    void ToggleSelectionVisibility(bool bShift);
    void MoveSelectionUp();
    void MoveSelectionDown();
    void MoveSelectionLeft();
    void MoveSelectionRight();

    // ---- Menus and commands ----
    // The window around the editor: the active tree window's commands and the save dialog.
    void SetHost(CGenerationEditorHost* pHost) { m_pHost = pHost; }
    // Built fresh and run at the pointer.
    void ShowGeneratorMenu(bool bFromRibbon);
    void ShowBackgroundMenu(bool bFromRibbon);
    void ShowAddMenu();
    // Fill a menu the way the menus above are filled.
    void BuildGeneratorMenu(QMenu* pMenu, bool bFromRibbon);
    void BuildBackgroundMenu(QMenu* pMenu, bool bFromRibbon);
    // An empty folder stands for the template root folder.
    void BuildAddMenu(QMenu* pMenu, const QString& strFolder);
    void AddGeometryForceActions(QMenu* pMenu);
    void AddHandDrawingMenu(CGenerationEditor* pReceiver, QMenu* pMenu, bool bAnyHandDrawn,
                            bool bAnySupportsHandDrawing);
    void AddLayoutActions(CGenerationEditor* pReceiver, QMenu* pMenu);
    void AddTemplateFile(const std::string& strPath);
    // "templates/Combined" beside the application folder, or "templates" when that is missing.
    const QString& GetTemplateRoot();
    // Whether the tree holds legacy generators; the flags are only ever set, for selected ones.
    bool FindLegacyGenerators(bool& bSpinesSelected, bool& bLeavesSelected) const;

    // Data of force selection actions: all forces but geometry forces, all geometry forces, or the
    // force at (data - knFirstForceIndexData) of the model's force list.
    static constexpr int knAllForcesData = 0;
    static constexpr int knAllGeometryForcesData = 1;
    static constexpr int knFirstForceIndexData = 2;
    // Data of collision-object selection actions: all of them, or the object at (data - 1).
    static constexpr int knAllCollisionObjectsData = 0;

public slots:
    void SlotZoomAll();
    void SlotAddTemplate();
    void SlotAddDefault();
    void SlotArrangeGenerators();
    void SlotOrganize();
    void SlotToggleVisibility();
    void SlotMoveUp();
    void SlotMoveDown();
    void SlotMoveLeft();
    void SlotMoveRight();
    void SlotRename();
    void SlotSaveAsTemplate();
    void SlotAddTemplateFromFile();
    void SlotSelectForce();
    void SlotToggleForceVisibility();
    void SlotToggleMeshForceVisibility();
    void SlotSelectCollisionObject();
    void SlotAddCollisionSphere();
    void SlotAddCollisionCapsule();
    void SlotToggleCollisionObjectVisibility();
    void SlotAddForce();
    void SlotAddMeshForce();
    void SlotAddGeneratorMeshForce();
    void SlotGenerateCollisionPrimitives();
    void SlotCut();
    void SlotCopy();
    void SlotPaste();
    void SlotPasteInto();
    void SlotDuplicate();
    void SlotPasteProperties();
    void SlotTarget();
    void SlotToggleLock();
    void SlotConvertToHandDrawn();
    void SlotClearNodeEdits();
    void SlotSelectNodesWithEdits();
    void SlotRandomize();
    void SlotClearVariances();
    void SlotUniformVariances();
    void SlotGaussianVariances();
    void SlotCohesiveVariances();
    void SlotBlendedVariances();
    void SlotDelete();
    void SlotSelectAllLike();
    void SlotSelectAllLikeLevel();
    void SlotSelectAllLikeSameColor();
    void SlotSelectAndRevealHiddenNodes();
    void SlotUpgradeLegacyGenerators();
    void SlotConvertToLeafMesh();
    void SlotConvertToBatchedLeaf();
    void SlotClearHandDrawn();
    void SlotAddToForce();
    void SlotRemoveFromForce();
    void SlotReplaceInForce();
    void SlotShowAllNames();
    void SlotShowSelectedNames();
    void SlotSetForegroundColor();
    void SlotSetBackgroundColor();
    void ForegroundColorChanged(const QColor& colour);
    void BackgroundColorChanged(const QColor& colour);
    void SlotResetForegroundColor();
    void SlotResetBackgroundColor();
    void SlotStandard();
    void SlotCompact();
    void SlotSelectAllDescendants();
    void SlotSelectAllLikeDescendants();
    void SlotSelectAllLikeDescendantsSameColor();
    void SlotClearFreehandEdits();
    void SlotTimes();
    void SlotUniqueNames();
    void RevertSelected();
    void RevertAll();
    void ProcessTemplates();

protected:
    // The message badge under the pointer shows its messages as a tooltip.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // Layout
    void ComputeCompactLayout();
    void ComputeStandardLayout();
    void ApplyMargins();
    void StartAnimation();
    void ChooseOrientation();
    // The generator's icon position at the current glide.
    std::array<float, 2> IconPosition(CGenerator* pGenerator) const;
    // The pointer's last world position in layout units.
    std::array<float, 2> PointerLayout() const;
    void RequestEditorRefresh() const;
    void SetCursorShape(Qt::CursorShape eShape) const;
    // Records the generators' state before a change, one undo step for the whole command.
    void RecordUndoSnapshots(const std::vector<CGenerator*>& apGenerators, const QString& strLabel) const;
    void MoveSelectionAlongRow(bool bRight);
    void SetSelectionIconColor(const QColor& colour, bool bForeground);

    // Commands
    // The model's next draw notices the added or removed generators.
    static void NoteGeneratorSetChanged(CTreeModel& model);
    // The data of the action that sent the running slot; invalid when no action sent it.
    QVariant SenderData() const;
    bool HasActiveTreeWindow() const;
    void RevertGenerators(bool bSelectedOnly);
    // The force of the model's list at the sending action's index, or null.
    CForceObject* SenderForce() const;
    void OpenIconColorDialog(bool bForeground);
    void ResetSelectionIconColor(bool bForeground);
    // The reference of the likeness commands: the last selected generator in the model's order.
    CGenerator* LastSelectedGenerator() const;
    // Selects the candidates that match the reference; bLevel, bColour add those tests.
    void SelectAlike(const std::vector<CGenerator*>& apCandidates, bool bLevel, bool bColour);
    std::vector<CGenerator*> DescendantsOfSelection();
    void RunNodeSelection(bool bHidden);
    // Deselects everything the tree window shows, its light, wind object and axis with the model.
    void DeselectAll();
    // nDistribution -1 clears the variance amounts instead.
    void SetSelectionVariances(const QString& strLabel, float fCohesion, int nDistribution);

    // Drawing
    void LoadFont();
    void DrawQuad(const std::array<float, 2>& afPoint, float fSize, float fAspect, float fAngle);
    void DrawWorldQuad(float fX0, float fY0, float fX1, float fY1);
    void DrawGenerator(CGenerator* pGenerator);
    // The wind level a generator's icon shows while the wind is on; 0 otherwise.
    int BadgeNumber(const CGenerator* pGenerator) const;
    // A branch generator on a chain of wind levels, drawn with a glow.
    bool IsChained(const CGenerator* pGenerator) const;
    void DrawChainGlow();
    void DrawLinks();
    void DrawLinkCurve(const std::array<float, 2>& afFrom, const std::array<float, 2>& afTo);
    void DrawName(CGenerator* pGenerator);
    void DrawNameAt(CGenerator* pGenerator, const std::array<float, 2>& afPoint, float fAlpha);
    void DrawForceDots();
    void DrawOverlay();
    void DrawDragPreview();
    std::array<QString, 4> StatisticsLines() const;
    static std::array<float, 2> StatisticsOrigin();
    void GrowRectByStatistics(ZelGrid::SRect& rect);
    void DrawDragLinks();
    void DrawText(const QString& strText, float fWorldX, float fWorldY, float fMaxWidth);
    void BindImage(EImage eImage);
    bool HasPointerMovedSincePress() const;

    // Pointer
    bool IsSelectionModifierDown() const;
    CGenerator* FindGeneratorAt(const std::array<float, 2>& afPoint, float fRadius, bool bLast,
                                bool bSkipTree) const;
    void ApplyAssetDrop(CGenerator* pTarget, std::uint32_t uKind, std::int32_t nAssetId);

    ZelGrid m_view;
    ZelMouseState m_pressMouse;
    ZelMouseState m_currentMouse;
    std::array<ZelTexture, ImageCount> m_aImages;
    CTreeModel* m_pModel = nullptr; // not owned
    ZelTextureText m_text;
    std::array<float, 4> m_afBounds;
    bool m_bZoomPending = true;
    CGenerator* m_pHoverGenerator = nullptr;
    std::array<float, 2> m_afBoxAnchor = {0.0f, 0.0f};
    int m_nPointerRow = 0;
    QString m_strTemplateRoot;
    bool m_bPressedOnGenerator = false;
    CGenerator* m_pPressedGenerator = nullptr;
    std::map<CGenerator*, std::array<float, 2>> m_mapDraggedGenerators;
    int m_nDragBaseLevel = 0;
    std::vector<SDropSlot> m_vecDropSlots;
    double m_dAnimationStart = 0.0;
    double m_dAnimationEnd = 0.0;
    float m_fAnimationT = 1.0f;
    QOpenGLWidget* m_pWidget = nullptr;
    bool m_bHoverAcceptsDrop = false;
    CGenerator* m_pMessageBadgeGenerator = nullptr;
    float m_fDisplayScale = 1.0f;
    QString m_strRenderer;
    std::array<float, 4> m_afLastQuad;
    std::vector<SIconHit> m_vecIconHits;
    int m_nHoverIconHit = -1;
    CMiniColorDialog* m_pColorDialog = nullptr;
    int m_nStatisticsMode = 0;
    CGenerationEditorHost* m_pHost = nullptr; // not owned
    // Generators whose icon colour the open colour picker has recorded for undo (compared only).
    std::set<const CGenerator*> m_setColourRecorded;
    // False while a context menu of any editor is open, so a second right press opens none.
    static bool s_bMenuGuard;

    static bool s_bLandscape;
    static bool s_bCompact;
    static bool s_bAutoOrient;
    static bool s_bShowAllNames;
};
