#pragma once

#include <QWidget>

#include <memory>

class CFreehandPaintWidget;
class CNode;
class CNodeManipulator;
class QAbstractButton;

// The page the property bar shows while the active tree window edits freehand: eight tool buttons
// choose the node manipulator's tool and show that tool's pane of settings and actions.
class CFreehandWidget : public QWidget
{
    Q_OBJECT

public:
    // Panes in stack order.
    enum EPane
    {
        PANE_PAINT_DISPLACEMENT,
        PANE_PAINT_VERTICES,
        PANE_PAINT_VERTEX_COLORS,
        PANE_BEND,
        PANE_HAND_DRAW,
        PANE_VERTEX_EDIT,
        PANE_CLICK_PLACEMENT,
        PANE_TRIM,
        PANE_COUNT
    };

    explicit CFreehandWidget(QWidget* pParent = nullptr);
    ~CFreehandWidget() override;

    // Checks the tool button of the active manipulator's tool and refreshes; called by the property
    // bar on each rebuild in freehand mode.
    void SyncWithTreeWindow();
    void RebuildClickList();
    // The pane of the last checked tool button; 0 with none checked.
    int GetCurrentPane() const;
    bool IsUpdating() const { return m_bUpdating; }
    CFreehandPaintWidget* GetPaintWidget(int nLayer) const;

public slots:
    void UpdateGUI();
    void SaveGUI(int nValue);
    void SaveGUI();
    void ChangePane();
    void ShowHelp();
    void BendClear();
    void BendIndexLeft();
    void BendIndexRight();
    void BendGizmo(bool bChecked);
    void VertexRemoveEditsForSelected();
    void VertexRemoveEditsForAll();
    void VertexPickSpine();
    void VertexForgetSpine();
    void VertexMakeStationary();
    void VertexClearSelection();
    void VertexSelectAll();
    void VertexSelectForSpine();
    void VertexSelectByColor();
    void VertexTransferRigging();
    void ClearClicks();
    void RemoveClick();
    void ChangeClick();
    void ChangeNextClick(int nValue);
    void UpdateClickListOptions();
    void ConvertToHandDrawn();
    void ConvertGeneratorToHandDrawn();
    void MoreControlPoints();
    void FewerControlPoints();
    void RedistributeControlPoints();
    void UntrimAll();
    void UntrimSelected();
    void UntrimSelectedDescendants();

private:
    struct SForm;
    void BuildForm();
    void BuildBendPage(QWidget* pPage);
    void BuildHandDrawPage(QWidget* pPage);
    void BuildVertexEditPage(QWidget* pPage);
    void BuildClickPlacementPage(QWidget* pPage);
    void BuildTrimPage(QWidget* pPage);
    QAbstractButton* ToolButton(int nPane) const;
    void ShowPane(int nPane);
    // Each pane's refresh; a non-empty answer becomes the mode message.
    QString RefreshBendPane(CNodeManipulator& manipulator, CNode* pNode);
    void RefreshHandDrawPane(CNodeManipulator& manipulator, CNode* pNode);
    QString RefreshVertexEditPane(CNodeManipulator& manipulator);
    void RefreshClickPlacementPane(CNodeManipulator& manipulator);
    void RefreshTrimPane(CNodeManipulator& manipulator, CNode* pNode);
    // The curve-fit edit of More and Fewer: the node's own value becomes fFactor times what it was.
    void ScaleCurveFit(float fFactor, const char* pszUndo);

    std::unique_ptr<SForm> m_pForm;
    bool m_bUpdating = false;
};
