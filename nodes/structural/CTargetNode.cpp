/*
 * Sets up the target node type and maintains its gizmo offset, which moves the node away from its
 * parent's frame. The registration and the static functions describe the type and its settings.
 * LinkTo computes an offset that spreads sibling targets apart beside their parent, while
 * CreateDefaultHandDrawn zeroes it and writes the clicked place into the anchor properties
 * instead. GetSurfaceCopyOffset hands the offset out, and the XML methods store it together with
 * the last target point. While a document is read or an undo step applied, LinkTo leaves the
 * offset alone and OnPropertyAction does nothing.
 */
#include "nodes/structural/CTargetNode.h"

#include "framework/SBox.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "nodes/MatrixProduct.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/NodeTypes.h"
#include "nodes/SPropertyTemplate.h"

#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <iterator>

namespace
{

// The constructor of this static object registers the factory during static initialisation, so the
// type is known by name without an explicit call.
const SNodeTypeRegistration s_targetNodeRegistration("CTargetNode", []() -> CNode* { return new CTargetNode; });

// The position of the object among its parent's children; 0 without a parent.
int ChildPosition(const ZelDisplayObject& object)
{
    const ZelDisplayObject* pParent = object.GetParent();
    if (pParent == nullptr)
        return 0;
    const ZelDisplayObject::ChildList& lstChildren = pParent->GetChildList();
    const auto it = std::find(lstChildren.begin(), lstChildren.end(), &object);
    // An object that the list does not hold also counts as position 0. The third child gets 2.
    return it == lstChildren.end() ? 0 : int(std::distance(lstChildren.begin(), it));
}

// The document or an undo step is being read: what it restores must not be recomputed.
bool IsReadingIn()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && (pApp->IsLoading() || pApp->IsApplyingUndo());
}

// Sets a node property the node has; a missing one is skipped.
void SetNodeProperty(CNode& node, const char* szKey, float fValue)
{
    if (ZelProperty* pProperty = node.FindProperty(QString::fromLatin1(szKey)))
        pProperty->SetReal(fValue);
}
} // namespace

CTargetNode::CTargetNode()
{
    // A node that no generator has filled yet still holds the template's defaults.
    UseParameters(m_aParameters);
}

CTargetNode::~CTargetNode() = default;

// ---- Identity ----

bool CTargetNode::IsTargetOrConversionNode() const
{
    return true;
}

bool CTargetNode::IsSurfaceCopyNode() const
{
    return true;
}

// ---- Class template ----

std::vector<QString> CTargetNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Target")};
}

// aRecords must already hold an entry for each record index; the entries are filled in place, not
// appended.
void CTargetNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    using R = CTargetNode;
    const QStringList astrAxes = {QStringLiteral("X"),  QStringLiteral("Y"),  QStringLiteral("Z"),
                                  QStringLiteral("-X"), QStringLiteral("-Y"), QStringLiteral("-Z")};
    // The stored setting is an index into this list, so its order must follow EDirection: 0 is
    // Normal, 1 is Tangent, 9 is Target.
    const QStringList astrDirections = {
        QStringLiteral("Normal"),   QStringLiteral("Tangent"),  QStringLiteral("Binormal"), QStringLiteral("Object X"),
        QStringLiteral("Object Y"), QStringLiteral("Object Z"), QStringLiteral("World X"),  QStringLiteral("World Y"),
        QStringLiteral("World Z"),  QStringLiteral("Target")};

    SPropertyTemplate& size = aRecords[R::R_SIZE];
    size.m_strKey = QStringLiteral("Settings:Size");
    size.m_nType = PT_REAL;
    size.m_defaultValue.SetFloat(1.0f);
    size.m_fMinimum = 0.0f;
    size.m_fMaximum = FLT_MAX;

    // Every choice moves the target: the node, its parent and the sheet follow.
    auto Choice = [&](int nIndex, const char* szKey, std::int32_t nDefault, const QStringList& astrNames) {
        SPropertyTemplate& record = aRecords[size_t(nIndex)];
        record.m_strKey = QString::fromLatin1(szKey);
        record.m_nType = PT_INTEGER;
        record.m_defaultValue.SetInt(nDefault);
        record.m_astrEnumNames = astrNames;
        record.m_uFlagsA |= SPropertyTemplate::kA6InvalidateNode;
        record.m_uFlagsC |= SPropertyTemplate::kC0ReloadAll;
        record.m_uFlagsE |= SPropertyTemplate::kE3InvalidateParent;
    };
    Choice(R::R_STYLE, "Settings:Style", R::STYLE_LASER,
           {QStringLiteral("Laser"), QStringLiteral("Closest point"), QStringLiteral("Manual"),
            QStringLiteral("Target locked"), QStringLiteral("Disabled")});
    // The axis defaults are positions in astrAxes: 1 is Y here, and 2 is Z for the align axis.
    Choice(R::R_POINT_AXIS, "Settings:Point:Axis", 1, astrAxes);
    Choice(R::R_POINT_TOWARDS, "Settings:Point:Towards", R::DIR_NORMAL, astrDirections);
    Choice(R::R_ALIGN_AXIS, "Settings:Align:Axis", 2, astrAxes);
    Choice(R::R_ALIGN_WITH, "Settings:Align:With", R::DIR_TANGENT, astrDirections);
}

std::vector<int> CTargetNode::ClassPropertyOrder()
{
    // Style (1) comes before size (0); the list names each ERecord index once.
    return {1, 0, 2, 3, 4, 5};
}

bool CTargetNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* /*pGeneratorProperties*/,
                                    bool /*bHandDrawn*/, bool /*bDisplayFlag*/) const
{
    return pProperty == nullptr || !pProperty->GetName().contains(QLatin1String("Forces:"));
}

void CTargetNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                     const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    aGroups.clear();
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application object the generation group is shown, as in mode 0 or below.
    if (pApp != nullptr && pApp->GetManipulatorMode() >= 1)
        aGroups.push_back({QStringLiteral("Settings"), QStringLiteral("Settings:"), QString(), QString()});
    else
        aGroups.push_back({QStringLiteral("Gen"), QStringLiteral("Generation:"), QString(), QString()});
}

// ---- Document data ----

void CTargetNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    xml.SetChildFloat("m_fGizmoOffset_x", m_fGizmoOffset_x);
    xml.SetChildFloat("m_fGizmoOffset_y", m_fGizmoOffset_y);
    xml.SetChildFloat("m_fGizmoOffset_z", m_fGizmoOffset_z);
    xml.SetChildFloat("m_fTarget_x", m_fTarget_x);
    xml.SetChildFloat("m_fTarget_y", m_fTarget_y);
    xml.SetChildFloat("m_fTarget_z", m_fTarget_z);
    CNode::WriteExtraXml(xml);
}

void CTargetNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    // The last target point comes back too, so that a locked target survives saving.
    m_fGizmoOffset_x = xml.GetChildFloat("m_fGizmoOffset_x", m_fGizmoOffset_x);
    // Each field passes its present value as the fallback, so an element missing from the document
    // leaves it unchanged.
    m_fGizmoOffset_y = xml.GetChildFloat("m_fGizmoOffset_y", m_fGizmoOffset_y);
    m_fGizmoOffset_z = xml.GetChildFloat("m_fGizmoOffset_z", m_fGizmoOffset_z);
    m_fTarget_x = xml.GetChildFloat("m_fTarget_x", m_fTarget_x);
    m_fTarget_y = xml.GetChildFloat("m_fTarget_y", m_fTarget_y);
    m_fTarget_z = xml.GetChildFloat("m_fTarget_z", m_fTarget_z);
    CNode::ReadExtraXml(xml);
    Invalidate();
}

void CTargetNode::OnPropertyAction(ZelProperty* pProperty)
{
    if (IsReadingIn())
        return;
    CNode::OnPropertyAction(pProperty);
}

// ---- Linking and click placement ----

void CTargetNode::LinkTo(ZelDisplayObject* pNewParent, bool bUpdateLists)
{
    // The base call comes first, because the parent check and ChildPosition below look at the new
    // link.
    CNode::LinkTo(pNewParent, bUpdateLists);
    // The offset is kept when the node is unlinked, when the base class did not take the parent,
    // and while reading, where the saved offset must win. The IsNode test is what justifies the
    // cast below.
    if (pNewParent == nullptr || !pNewParent->IsNode() || GetParent() != pNewParent || IsReadingIn())
        return;
    const CNode* pParent = static_cast<const CNode*>(pNewParent);
    SBox box;
    pParent->GetBoundingBox(box);
    // A box 4 wide puts a third child (position 2) at 4 / 2 + 1.1 = 3.1 along the first row of the
    // parent's frame and 2 along the third. An invalid box counts as width 0, which leaves 1.1.
    const float fWidth = box.IsValid() ? box.m_vecMax.x - box.m_vecMin.x : 0.0f;
    const SMatrix3x3 matParent = pParent->GetStartFrame();
    const SVector3 vecOffset = matParent.GetRow(0) * (fWidth / 2.0f + 1.1f) +
                               matParent.GetRow(2) * float(ChildPosition(*this));
    m_fGizmoOffset_x = vecOffset.x;
    m_fGizmoOffset_y = vecOffset.y;
    m_fGizmoOffset_z = vecOffset.z;
}

void CTargetNode::CreateDefaultHandDrawn(const SVector3& vecClicked, float fCurveFit, const SVector3& vecDirection)
{
    CNode::CreateDefaultHandDrawn(vecClicked, fCurveFit, vecDirection);
    SetSelected(true);
    // The anchor properties set below carry the whole position, so an offset left over from LinkTo
    // would shift the node away from the click.
    m_fGizmoOffset_x = 0.0f;
    m_fGizmoOffset_y = 0.0f;
    m_fGizmoOffset_z = 0.0f;

    ZelSysApp* pApp = ZelSysApp::Get();
    const std::array<float, 3> afView = pApp != nullptr ? pApp->GetUpDirection() : std::array<float, 3>{0, 1, 0};
    const SVector3 vecView(afView[0], afView[1], afView[2]);
    if (const CNode* pParent = GetParentNode())
    {
        // The anchor edits are offsets along the parent's start frame from its start position.
        const SMatrix3x3 matFrame = pParent->GetStartFrame();
        SMatrix3x3 matInverse = matFrame;
        if (!matInverse.Invert())
            matInverse = matFrame;
        // Steps back from the click against the view direction by a tenth of the parent's radius:
        // 0.2 for a radius of 2.
        const SVector3 vecOffset =
            vecClicked - vecView * (0.1f * pParent->GetRadius()) - pParent->GetStartPosition();
        const SVector3 vecLocal = matInverse.Transform(vecOffset);
        SetNodeProperty(*this, "Common:Anchor:X", vecLocal.x);
        SetNodeProperty(*this, "Common:Anchor:Y", vecLocal.y);
        SetNodeProperty(*this, "Common:Anchor:Z", vecLocal.z);

        SMatrix3x3 matFacing;
        // The rotation between the view direction and +Z is combined with the inverse parent frame
        // and split into axis and angle, the form in which the anchor properties hold it.
        RotateFrameBetweenVectors(vecView, SVector3(0.0f, 0.0f, 1.0f), matFacing);
        SAxisAngle sTurn;
        Multiply(matFacing, matInverse).GetAxisAngle(sTurn);
        SetNodeProperty(*this, "Common:Anchor:Axis X", sTurn.m_vecAxis.x);
        SetNodeProperty(*this, "Common:Anchor:Axis Y", sTurn.m_vecAxis.y);
        SetNodeProperty(*this, "Common:Anchor:Axis Z", sTurn.m_vecAxis.z);
        SetNodeProperty(*this, "Common:Anchor:Angle", sTurn.m_fAngle);
    }
    // Runs after the anchor edits, and also without a parent, when those edits are skipped.
    Invalidate();
    if (pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);
}

SVector3 CTargetNode::GetSurfaceCopyOffset() const
{
    return SVector3(m_fGizmoOffset_x, m_fGizmoOffset_y, m_fGizmoOffset_z);
}
