/*
 * Holds the generation editor's set-up, stored switches, coordinate turning, key handling and a
 * set of thin command slots. Layout coordinates stay the same in both orientations; the landscape
 * flag is applied only on the way to or from world units, and Zoom frames the turned bounds. A
 * switch change updates the value and its setting first and touches the view afterwards, so it
 * also works with no tree attached. Redraws are not done on the spot but asked for through the
 * application object, and without one the request is dropped.
 */
#include "gui/generation/CGenerationEditor.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CMiniColorDialog.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"

#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QOpenGLWidget>
#include <QSettings>

#include <cfloat>
#include <cstring>

// Defaults that hold until a stored setting replaces them. Being static, they are read again by
// the constructor and then apply to every editor.
bool CGenerationEditor::s_bLandscape = false;
bool CGenerationEditor::s_bCompact = false;
bool CGenerationEditor::s_bAutoOrient = true;
bool CGenerationEditor::s_bShowAllNames = true;

namespace
{

// The constructor reads and the setters write through these same constants. Changing a key's text
// makes the editor ignore the choice stored under the old one.
constexpr const char* kpCompactKey = "preferences/gen_ed_compact";
constexpr const char* kpLandscapeKey = "preferences/gen_ed_landscape";
constexpr const char* kpAutoOrientKey = "preferences/gen_ed_auto_orient";
constexpr const char* kpShowAllNamesKey = "preferences/gen_ed_show_all_names";
constexpr const char* kpTimesKey = "preferences/gen_ed_times";

// Read in this order: the older keys first, so that the newer ones win where both are stored.
void ReadEditorSwitch(const QSettings& settings, const char* pKey, bool& bTarget)
{
    // A missing key gives an invalid QVariant, and the target then keeps its default or the value
    // read from an older key.
    const QVariant value = settings.value(QLatin1String(pKey));
    if (value.isValid())
        bTarget = value.toBool();
}

} // namespace

// The bounds start inside out, with the minimum above the maximum, so they describe no area before
// a layout has filled them.
CGenerationEditor::CGenerationEditor()
    : m_afBounds{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}, m_afLastQuad{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}
{
    SetName(QStringLiteral("Generation Editor"));
    const QSettings settings;
    ReadEditorSwitch(settings, "preferences/generation_editor_landscape", s_bLandscape);
    ReadEditorSwitch(settings, "preferences/generation_editor_auto_landscape", s_bAutoOrient);
    ReadEditorSwitch(settings, kpShowAllNamesKey, s_bShowAllNames);
    ReadEditorSwitch(settings, kpCompactKey, s_bCompact);
    ReadEditorSwitch(settings, kpLandscapeKey, s_bLandscape);
    ReadEditorSwitch(settings, kpAutoOrientKey, s_bAutoOrient);
    const QVariant times = settings.value(QLatin1String(kpTimesKey));
    if (times.isValid())
        m_nStatisticsMode = times.toInt();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        m_fDisplayScale = pApp->GetDevicePixelRatio(true);
    // Made without a parent, so no Qt parent will delete it; the destructor has to.
    m_pColorDialog = new CMiniColorDialog(nullptr);
}

CGenerationEditor::~CGenerationEditor()
{
    delete m_pColorDialog;
}

// Drops the hover, press, badge, drag and undo records before the new layout, since they hold
// pointers to generators of the previous tree. Null detaches the tree: the layout is skipped, but
// a redraw is still requested.
void CGenerationEditor::SetModel(CTreeModel* pModel)
{
    m_pModel = pModel;
    m_setColourRecorded.clear();
    m_pHoverGenerator = nullptr;
    m_pPressedGenerator = nullptr;
    m_pMessageBadgeGenerator = nullptr;
    m_mapDraggedGenerators.clear();
    m_vecDropSlots.clear();
    m_vecIconHits.clear();
    m_nHoverIconHit = -1;
    if (m_pModel != nullptr)
        ComputeLayout();
    Zoom(0);
}

void CGenerationEditor::SetWidget(QOpenGLWidget* pWidget)
{
    // The filter comes off the old widget before the pointer is replaced; otherwise that widget
    // would go on sending its events here.
    if (m_pWidget != nullptr)
        m_pWidget->removeEventFilter(this);
    m_pWidget = pWidget;
    SetHostWidget(pWidget);
    if (pWidget != nullptr)
        pWidget->installEventFilter(this);
}

bool CGenerationEditor::HasSelectedGenerator() const
{
    return m_pModel != nullptr && m_pModel->HasSelectedGenerator();
}

// The switch and its setting are kept even without a tree; only the glide, the layout and the
// framing need one.
void CGenerationEditor::SetCompact(bool bCompact)
{
    s_bCompact = bCompact;
    QSettings().setValue(QLatin1String(kpCompactKey), bCompact);
    if (m_pModel == nullptr)
        return;
    StartAnimation();
    ComputeLayout();
    Zoom(0);
}

void CGenerationEditor::SetOrientation(EOrientation eOrientation)
{
    // Automatic leaves the landscape flag as it is, so a direction is still in force until
    // ChooseOrientation runs. A fixed choice sets both flags: Landscape gives automatic false and
    // landscape true.
    s_bAutoOrient = eOrientation == EOrientation::Automatic;
    if (!s_bAutoOrient)
        s_bLandscape = eOrientation == EOrientation::Landscape;
    QSettings settings;
    settings.setValue(QLatin1String(kpAutoOrientKey), s_bAutoOrient);
    settings.setValue(QLatin1String(kpLandscapeKey), s_bLandscape);
    if (m_pModel == nullptr)
        return;
    StartAnimation();
    if (s_bAutoOrient)
        ChooseOrientation();
    // No new layout is computed here, because the bounds are in layout units and Zoom turns them
    // by the current flag.
    Zoom(0);
}

void CGenerationEditor::SetShowAllNames(bool bShowAll)
{
    s_bShowAllNames = bShowAll;
    QSettings().setValue(QLatin1String(kpShowAllNamesKey), bShowAll);
    RequestEditorRefresh();
}

void CGenerationEditor::SetStatisticsMode(int nMode)
{
    m_nStatisticsMode = nMode;
    QSettings().setValue(QLatin1String(kpTimesKey), nMode);
    RequestEditorRefresh();
}

SGUID CGenerationEditor::GetClassId() const
{
    static const std::uint8_t s_auBytes[16] = {0xf0, 0xcc, 0x4f, 0x93, 0xf9, 0xe5, 0x90, 0x42,
                                               0x86, 0xa0, 0x2c, 0x54, 0x0d, 0xd3, 0x93, 0x71};
    SGUID guid;
    // Copies sizeof(SGUID) bytes straight into the struct, so SGUID must stay trivially copyable
    // and no larger than the 16-byte table.
    std::memcpy(&guid, s_auBytes, sizeof(guid));
    return guid;
}

QString CGenerationEditor::GetTypeKey() const
{
    return QStringLiteral("GenerationEditor");
}

void CGenerationEditor::RequestRedraw()
{
    RequestEditorRefresh();
}

void CGenerationEditor::RequestEditorRefresh() const
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(false, false);
}

void CGenerationEditor::SetWindowSize(int nWidth, int nHeight)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Scaling 1 yields the display ratio itself. With a ratio of 1.5, a width of 1500 becomes 1000
    // logical units; fractions are cut off. Without the application object the ratio is 1.
    const float fRatio = pApp != nullptr ? pApp->ScaleForDisplay(1.0f) : 1.0f;
    const int nLogicalWidth = int(float(nWidth) / fRatio);
    const int nLogicalHeight = int(float(nHeight) / fRatio);
    ZelDisplaySystem::SetWindowSize(nLogicalWidth, nLogicalHeight);
    m_view.SetMapSize(nLogicalWidth, nLogicalHeight);
    m_view.FixAspect();
}

void CGenerationEditor::GetClearColor(float afColor[4]) const
{
    // Draw clears itself: with a model to the editor's grey, without one to the palette.
    const float fGrey = 110.0f / 255.0f;
    afColor[0] = fGrey;
    afColor[1] = fGrey;
    afColor[2] = fGrey;
    afColor[3] = 1.0f;
}

// The kind is ignored, so every call frames the whole layout.
void CGenerationEditor::Zoom(int /*nKind*/)
{
    ZelGrid::SRect rect{m_afBounds[0], m_afBounds[1], m_afBounds[2], m_afBounds[3]};
    if (s_bLandscape)
        rect = {m_afBounds[1], -m_afBounds[2], m_afBounds[3], -m_afBounds[0]};
    if (rect.IsValid())
        GrowRectByStatistics(rect);
    // Tested again because the statistics may have changed the rectangle. An invalid one leaves
    // the view where it was.
    if (rect.IsValid())
        m_view.ShowRect(rect);
    RequestEditorRefresh();
}

// Landscape is a quarter turn: layout (3, -8) becomes world (-8, -3), and WorldToLayout turns that
// back into (3, -8). The two must stay exact inverses, or the pointer would no longer meet the
// icons.
std::array<float, 2> CGenerationEditor::LayoutToWorld(float fX, float fY)
{
    if (s_bLandscape)
        return {fY, -fX};
    return {fX, fY};
}

std::array<float, 2> CGenerationEditor::WorldToLayout(float fX, float fY)
{
    if (s_bLandscape)
        return {-fY, fX};
    return {fX, fY};
}

std::array<float, 2> CGenerationEditor::PointerLayout() const
{
    float fX = 0.0f;
    float fY = 0.0f;
    m_view.GetMouse(fX, fY);
    return WorldToLayout(fX, fY);
}

std::array<float, 2> CGenerationEditor::IconPosition(CGenerator* pGenerator) const
{
    return pGenerator->InterpolateEditorPosition(m_fAnimationT);
}

bool CGenerationEditor::UpdateDropRow()
{
    const std::array<float, 2> afPointer = PointerLayout();
    // Rows are 4 layout units apart and centred on multiples of 4: y = 5 gives 1.75 and so row 1,
    // y = 6 gives row 2.
    const int nRow = int((afPointer[1] + 2.0f) * 0.25f);
    if (nRow == m_nPointerRow)
        return false;
    m_nPointerRow = nRow;
    // Drop slots belong to the row under the pointer, so they are rebuilt only when that row
    // changes during a drag. The return value reports the change with or without a drag.
    if (IsDragging())
        UpdateDropSlots();
    return true;
}

void CGenerationEditor::KeyPressEvent(QKeyEvent* pEvent)
{
    if (m_pModel == nullptr || pEvent == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The modifiers come from the application object, not from the event. Without it both count as
    // released, so C hides a level instead of copying.
    const bool bCtrl = pApp != nullptr && pApp->IsCtrlDown();
    const bool bShift = pApp != nullptr && pApp->IsShiftDown();
    CTreeDocument* pDocument = pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
    switch (pEvent->key())
    {
    case Qt::Key_A:
        Zoom(0);
        break;
    case Qt::Key_C:
        if (bCtrl)
        {
            if (pDocument != nullptr)
                pDocument->CopySelection(nullptr, false);
        }
        else
        {
            m_pModel->HideDeepestLevel();
        }
        break;
    case Qt::Key_D:
        if (bCtrl)
        {
            DuplicateSelection();
        }
        else if (bShift)
        {
            SlotSelectAllDescendants();
        }
        break;
    // The event is passed on unchanged, and only if the active display system is also a GUI layer;
    // otherwise the key does nothing.
    case Qt::Key_E:
    case Qt::Key_Q:
    case Qt::Key_R:
    case Qt::Key_W:
    case Qt::Key_Tab:
        // The tree window's tool keys work from here as well.
        if (auto* pLayer = dynamic_cast<CQtGuiLayer*>(pApp != nullptr ? pApp->GetActiveDisplaySystem() : nullptr))
            pLayer->KeyPressEvent(pEvent);
        break;
    case Qt::Key_H:
        ToggleSelectionVisibility(bShift);
        break;
    case Qt::Key_I:
        m_pModel->SetVisibilityMode(1);
        break;
    case Qt::Key_L:
        if (bShift)
            SlotSelectAllLike();
        else
            m_pModel->ToggleLockSelectedGenerators();
        break;
    case Qt::Key_T:
        m_pModel->TargetSelectedGenerators();
        break;
    case Qt::Key_V:
        if (bCtrl && pDocument != nullptr)
        {
            if (bShift)
            {
                pDocument->PasteInto();
            }
            else
            {
                pDocument->PasteObjects(nullptr);
                ComputeLayout();
            }
        }
        break;
    case Qt::Key_X:
        if (bCtrl)
        {
            // The copy has to be taken while the selected objects still exist, so it comes before
            // the deletion.
            if (pDocument != nullptr)
                pDocument->CopySelection(nullptr, true);
            DeleteSelection();
        }
        else
        {
            m_pModel->ShowNextLevel();
        }
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        DeleteSelection();
        break;
    case Qt::Key_Up:
        m_pModel->SelectRelated(4);
        break;
    case Qt::Key_Down:
        m_pModel->SelectRelated(0);
        break;
    case Qt::Key_Right:
        m_pModel->SelectRelated(1);
        break;
    case Qt::Key_Left:
        m_pModel->SelectRelated(2);
        break;
    case Qt::Key_F2:
        if (pApp != nullptr)
            pApp->RenameSelection();
        break;
    default:
        break;
    }
    RequestEditorRefresh();
}

void CGenerationEditor::DragMoveEvent(QDragMoveEvent* pEvent)
{
    if (pEvent == nullptr)
        return;
    int nWidth = 0;
    int nHeight = 0;
    GetWindowSize(nWidth, nHeight);
    const QPointF point = pEvent->position();
    float fWorldX = 0.0f;
    float fWorldY = 0.0f;
    // Qt counts y downwards from the top, while the view expects it from the bottom: in a window
    // 600 high, y = 150 is passed as 450.
    m_view.ScreenToWorld(float(point.x()), float(nHeight) - float(point.y()), fWorldX, fWorldY);
    // Both results are stored before they are combined; calling the functions inside the || would
    // skip the row update whenever the hover had changed.
    const bool bHover = UpdateHover();
    const bool bRow = UpdateDropRow();
    if (bHover || bRow)
        RequestEditorRefresh();
}

void CGenerationEditor::SlotZoomAll()
{
    Zoom(0);
}

void CGenerationEditor::SlotArrangeGenerators()
{
    ArrangeLayout();
}

void CGenerationEditor::SlotToggleVisibility()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Reads Shift at the moment the command runs, so the menu command and the H key behave alike.
    ToggleSelectionVisibility(pApp != nullptr && pApp->IsShiftDown());
}

void CGenerationEditor::SlotMoveUp()
{
    MoveSelectionUp();
}

void CGenerationEditor::SlotMoveDown()
{
    MoveSelectionDown();
}

void CGenerationEditor::SlotMoveLeft()
{
    MoveSelectionLeft();
}

void CGenerationEditor::SlotMoveRight()
{
    MoveSelectionRight();
}

void CGenerationEditor::SlotDuplicate()
{
    DuplicateSelection();
}

void CGenerationEditor::SlotDelete()
{
    DeleteSelection();
}

void CGenerationEditor::SlotConvertToLeafMesh()
{
    if (m_pModel == nullptr)
        return;
    // The selection is gathered into a separate vector first, so the loop does not depend on the
    // model's selection staying the same while generators are converted.
    std::vector<CGenerator*> apSelected;
    m_pModel->GetSelectedGenerators(apSelected);
    for (CGenerator* pGenerator : apSelected)
        ConvertGenerator(pGenerator, QStringLiteral("Leaf Mesh"));
}

void CGenerationEditor::SlotConvertToBatchedLeaf()
{
    if (m_pModel == nullptr)
        return;
    std::vector<CGenerator*> apSelected;
    m_pModel->GetSelectedGenerators(apSelected);
    // The type key is passed exactly as spelled, here without a space, unlike the one for leaf
    // meshes.
    for (CGenerator* pGenerator : apSelected)
        ConvertGenerator(pGenerator, QStringLiteral("BatchedLeaf"));
}
