/*
 * Places a node on one of the anchors its generator offers and turns its start frame by two rules
 * chosen in the properties. ComputeSpine drives the placement: it forgets the old anchor, takes
 * the start frame from the parent, copies the generator's record and hands it to ApplyAnchor,
 * which sets the start position and marks it valid. The anchor and NS_VALID_POSITION are the state
 * the methods share. While the position is valid and the anchor lies on a node, the resolving
 * methods answer through that node instead of this one.
 */
#include "nodes/structural/CBaseNode.h"

#include "framework/SMatrix4x4.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/NodeTypes.h"
#include "nodes/SPropertyTemplate.h"

#include <QStringList>

#include <cstring>

// The generator keeps its anchors as plain rows of the same size, so a record is copied bytewise.
static_assert(sizeof(CBaseNode::SAnchor) == sizeof(CGenerator::AnchorRecord));

namespace
{
const SNodeTypeRegistration s_baseNodeRegistration("CBaseNode", []() -> CNode* { return new CBaseNode; });

// "X", "Y", "Z", "-X", "-Y", "-Z".
SVector3 AxisVector(std::int32_t nAxis)
{
    SVector3 vecAxis;
    // Only one component is written, so the default vector has to be zero. The remainder picks the
    // component and the half of the range picks the sign: 4 gives component 1 and -1, which is -Y.
    // A negative value would index before the first component, so callers test with IsAxisChoice
    // or pass a row from 0 to 2.
    vecAxis[int(nAxis % 3)] = nAxis < 3 ? 1.0f : -1.0f;
    return vecAxis;
}

bool IsAxisChoice(std::int32_t nAxis)
{
    return nAxis >= 0 && nAxis < 6;
}
} // namespace

CBaseNode::CBaseNode()
{
    for (SNodeParameter& parameter : m_aParameters)
        parameter.Reset();
    // The inherited pointer leads into the node's own array, so it stays good exactly as long as
    // the node does.
    m_pParameters = m_aParameters.data();
}

CBaseNode::~CBaseNode() = default;

// ---- Identity ----

bool CBaseNode::ShowsGenerationSeed() const
{
    return true;
}

bool CBaseNode::IsOwnReference() const
{
    return false;
}

bool CBaseNode::RestrictsGenerationSettings() const
{
    return true;
}

bool CBaseNode::SupportsClickPlace() const
{
    return false;
}

float CBaseNode::GetLength() const
{
    // Every generation algorithm places nothing on a parent without length.
    return 1.0f;
}

void CBaseNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
    Invalidate();
}

bool CBaseNode::IsPropertyShown(ZelProperty* pProperty)
{
    return pProperty == nullptr || pProperty->GetName() != QLatin1String("Common:Position");
}

void CBaseNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    // Returning before the child pass leaves the whole branch below a removed or deleted node
    // undrawn.
    if (TestState(NS_REMOVED) || TestState(NS_DELETED))
        return;
    // The orange point of a selected base node is drawn by the viewport's fixed-function code.
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

// ---- Class template ----

std::vector<QString> CBaseNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Base")};
}

void CBaseNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    const QStringList astrAxes = {QStringLiteral("X"),  QStringLiteral("Y"),  QStringLiteral("Z"),
                                  QStringLiteral("-X"), QStringLiteral("-Y"), QStringLiteral("-Z")};
    // The position of a name is the value stored, so this list must keep the order of EReference:
    // "Projector ray" is the tenth name and REF_PROJECTOR_RAY is 9.
    const QStringList astrReferences = {
        QStringLiteral("Normal"),         QStringLiteral("Tangent"),          QStringLiteral("Binormal"),
        QStringLiteral("Object X"),       QStringLiteral("Object Y"),         QStringLiteral("Object Z"),
        QStringLiteral("World X"),        QStringLiteral("World Y"),          QStringLiteral("World Z"),
        QStringLiteral("Projector ray"),  QStringLiteral("Reflection"),       QStringLiteral("Reflection right"),
        QStringLiteral("Face normal")};
    auto Choice = [&](int nIndex, const char* szKey, std::int32_t nDefault, const QStringList& astrNames) {
        // The index is not checked, so the caller must pass at least RECORD_COUNT records.
        SPropertyTemplate& record = aRecords[size_t(nIndex)];
        record.m_strKey = QString::fromLatin1(szKey);
        record.m_nType = PT_INTEGER;
        record.m_defaultValue.SetInt(nDefault);
        record.m_astrEnumNames = astrNames;
        record.m_uFlagsA |= SPropertyTemplate::kA6InvalidateNode | SPropertyTemplate::kA7InvalidateGeometry;
        record.m_uFlagsC |= SPropertyTemplate::kC0ReloadAll;
        record.m_nSeedSlot = 0;
    };
    Choice(R_POINT_AXIS, "Orientation:Point:Axis", 1, astrAxes);
    Choice(R_POINT_TOWARDS, "Orientation:Point:Towards", REF_NORMAL, astrReferences);
    Choice(R_ALIGN_AXIS, "Orientation:Align:Axis", 2, astrAxes);
    Choice(R_ALIGN_WITH, "Orientation:Align:With", REF_TANGENT, astrReferences);
    Choice(R_REFERENCES, "Orientation:References", 0,
           {QStringLiteral("Keep orientation"), QStringLiteral("Use Point/Align")});
}

std::vector<int> CBaseNode::ClassPropertyOrder()
{
    // Indices of ERecord in display order: the References switch (4) comes first, then the Point
    // pair and the Align pair it governs.
    return {4, 0, 1, 2, 3};
}

// ---- The node acting for this one ----

CNode* CBaseNode::GetAnchorNode() const
{
    // An anchor may lie on a display object that is not a node, so IsNode has to hold before the
    // cast below.
    if (!TestState(NS_VALID_POSITION) || m_anchor.m_pObject == nullptr || !m_anchor.m_pObject->IsNode())
        return nullptr;
    return static_cast<CNode*>(m_anchor.m_pObject);
}

CNode* CBaseNode::GetBaseNode() const
{
    return GetAnchorNode();
}

CNode* CBaseNode::ResolveExtension()
{
    CNode* pAnchorNode = GetAnchorNode();
    // This takes a single step to the anchor's node, whereas ResolveNode asks that node in turn
    // and so can follow a chain of base nodes.
    return pAnchorNode != nullptr && TestState(NS_EXTENSION) ? pAnchorNode : CNode::ResolveExtension();
}

CNode* CBaseNode::ResolveNode()
{
    CNode* pAnchorNode = GetAnchorNode();
    return pAnchorNode != nullptr ? pAnchorNode->ResolveNode() : CNode::ResolveNode();
}

CNode* CBaseNode::FindReferenceNode()
{
    CNode* pAnchorNode = GetAnchorNode();
    return pAnchorNode != nullptr ? pAnchorNode->FindReferenceNode() : CNode::FindReferenceNode();
}

void CBaseNode::ProvideChildStartPercents(float& fAbsolute, float& fRelative, float& fAngle) const
{
    fAbsolute = m_fAbsoluteStartPercent;
    fRelative = m_fAbsoluteStartPercent;
    fAngle = m_fAngleStartPercent;
}

// ---- Placement ----

int CBaseNode::ResetAnchor()
{
    // The ray is saved before the assignment wipes the anchor, because ComputeSpine resets on each
    // run and the ray would otherwise be lost there.
    const SVector3 vecRay = m_anchor.m_vecRay;
    m_anchor = SAnchor();
    m_anchor.m_vecRay = vecRay;
    return 0;
}

void CBaseNode::ResetPlacement()
{
    ResetAnchor();
}

SVector3 CBaseNode::GetReferenceVector(int nChoice) const
{
    const SVector3 vecRay = m_anchor.m_vecRay.Normalized();
    const SVector3& vecNormal = m_anchor.m_vecNormal;
    // The ray is mirrored at the plane of the normal, which must have unit length for this. A ray
    // (0,0,-1) on a normal (0,0,1) has a dot product of -1 and comes back as (0,0,1).
    const SVector3 vecReflection = (vecRay - vecNormal * (2.0f * vecRay.Dot(vecNormal))).Normalized();
    switch (nChoice)
    {
    case REF_NORMAL:
        return m_anchor.m_vecNormal;
    case REF_TANGENT:
        return m_anchor.m_vecTangent;
    case REF_BINORMAL:
        return m_anchor.m_vecBinormal;
    case REF_OBJECT_X:
    case REF_OBJECT_Y:
    case REF_OBJECT_Z:
    {
        // The three object choices are consecutive, so the difference is the row: REF_OBJECT_Z (5)
        // minus REF_OBJECT_X (3) gives 2. Without an object the world axis of the same number
        // stands in.
        const int nRow = nChoice - REF_OBJECT_X;
        if (m_anchor.m_pObject == nullptr)
            return AxisVector(nRow);
        SMatrix4x4 matObject;
        m_anchor.m_pObject->GetMatrix(matObject);
        return matObject.GetAxis(nRow);
    }
    case REF_WORLD_X:
    case REF_WORLD_Y:
    case REF_WORLD_Z:
        return AxisVector(nChoice - REF_WORLD_X);
    case REF_PROJECTOR_RAY:
        return vecRay;
    case REF_REFLECTION:
        return vecReflection;
    case REF_REFLECTION_RIGHT:
        return vecNormal.Cross(vecReflection).Normalized();
    case REF_FACE_NORMAL:
        return m_anchor.m_vecFaceNormal.Normalized();
    default:
        return SVector3();
    }
}

void CBaseNode::ComputeSpine()
{
    // Cleared before anything can fail, so each early return below leaves the position invalid and
    // GetAnchorNode returning null.
    SetState(NS_VALID_POSITION, false);
    ResetAnchor();
    if (!ComputeStartFrameOnParent())
        return;
    // Only a usable anchor makes the position valid.
    SetState(NS_VALID_POSITION, false);
    CGenerator::AnchorRecord record;
    if (m_pGenerator == nullptr || !m_pGenerator->GetAnchor(m_nAnchorIndex, record))
        return;
    SAnchor anchor;
    // The size check at the top does not compare the order of the fields, so a change to either
    // struct must be made in both.
    std::memcpy(static_cast<void*>(&anchor), &record, sizeof(anchor));
    ApplyAnchor(anchor);
}

void CBaseNode::ApplyAnchor(const SAnchor& anchor)
{
    // The copy comes before the rules because GetReferenceVector reads m_anchor, not the argument.
    // An invalid anchor is stored too, but the cleared state keeps GetAnchorNode from using it.
    m_anchor = anchor;
    SetState(NS_VALID_POSITION, m_anchor.m_uValid != 0);
    if (m_anchor.m_uValid == 0)
        return;
    // The node stands where its anchor is (a projector's hit), not where the parent would put it.
    m_vecStartPosition = m_anchor.m_vecPosition;
    const std::int32_t nReferences = m_aParameters[R_REFERENCES].GetEnum(m_vecEdits, false);
    // Both conditions are needed to skip the rules: an anchor without an orientation of its own is
    // turned by Point and Align even when "Keep orientation" is chosen.
    if (m_anchor.m_uHasOrientation != 0 && nReferences != knUsePointAlign)
        return;

    // Point: the frame's image of the chosen axis turns onto the target.
    const std::int32_t nPointAxis = m_aParameters[R_POINT_AXIS].GetEnum(m_vecEdits, false);
    const SVector3 vecPointAxis = IsAxisChoice(nPointAxis) ? AxisVector(nPointAxis) : SVector3();
    const SVector3 vecPointTarget = GetReferenceVector(m_aParameters[R_POINT_TOWARDS].GetEnum(m_vecEdits, false));
    RotateFrameBetweenVectors(vecPointTarget, m_matStartFrame.Transform(vecPointAxis), m_matStartFrame);

    // Align: about the pointed axis, so that the chosen row turns toward the second target.
    const std::int32_t nAlignAxis = m_aParameters[R_ALIGN_AXIS].GetEnum(m_vecEdits, false);
    SVector3 vecAlignRow;
    // The row is read after the Point turn, so it belongs to the frame already turned. Choice 5
    // takes row 2 negated; a choice outside 0 to 5 leaves the default vector.
    if (IsAxisChoice(nAlignAxis))
        vecAlignRow = m_matStartFrame.GetRow(nAlignAxis % 3) * (nAlignAxis < 3 ? 1.0f : -1.0f);
    const SVector3 vecAlignTarget = GetReferenceVector(m_aParameters[R_ALIGN_WITH].GetEnum(m_vecEdits, false));
    RotateFrameTowards(vecAlignTarget, vecAlignRow, m_matStartFrame.Transform(vecPointAxis), m_matStartFrame);

    // GetAttachmentFrame hands out both frames, so the parent frame has to follow the turned start
    // frame.
    m_matParentFrame = m_matStartFrame;
}

void CBaseNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_HAS_SKIN, true);
}
