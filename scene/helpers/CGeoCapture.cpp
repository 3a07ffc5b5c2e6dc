/*
 * Builds the spine of a generator from a pair of linked dots placed on a mesh. GetTargetDot routes
 * the spine actions of either dot to the start dot, which owns the point sequence and does the
 * picking. OnPointPicked adds to that sequence; OnNodePicked resamples it and hands it through the
 * host to an existing or a new generator. InvalidateTransform keeps the first and last points on
 * the two dots when one moves. The dots refer to each other by unowned pointers, while the XML
 * stores their identifiers.
 */
#include "scene/helpers/CGeoCapture.h"

#include "framework/ZelDisplaySystem.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/PolylineFitting.h"
#include "scene/helpers/IGeoCaptureHost.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

const char* const kszGeoCaptureNoBuddy = "<error>INTERNAL: Top dot association not found.\n";

// Without an application object the identifier stays a default SGUID.
SGUID NewGeoCaptureGuid()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->CreateGUID() : SGUID();
}

void WriteGeoCaptureGuid(ZelMasterXMLInterface& xml, const char* pName, const SGUID& guid)
{
    xml.SetChildBinary(pName, &guid, sizeof(guid));
}

// An empty text keeps the identifier; anything else must decode to exactly 16 bytes.
void ReadGeoCaptureGuid(ZelMasterXMLInterface& xml, const char* pName, SGUID& guid)
{
    if (xml.GetChildString(pName, "").empty())
        return;
    // Decoded into a local first, so that a failed decode leaves the caller's identifier
    // untouched.
    SGUID read;
    if (xml.GetChildBinary(pName, &read, sizeof(read)))
        guid = read;
}

// Bytes a Base64 text can hold at most.
std::size_t GeoCaptureBase64Capacity(const std::string& strText)
{
    // Padding and trailing breaks carry no data: four characters ending in one '=' count as 3, and
    // 3 * 3 / 4 gives 2 bytes.
    std::size_t nLength = strText.size();
    while (nLength > 0 && (strText[nLength - 1] == '=' || strText[nLength - 1] == '\n' || strText[nLength - 1] == ' '))
        --nLength;
    return nLength * 3 / 4;
}

} // namespace

CGeoCapture::CGeoCapture(CTreeModel* pModel, IGeoCaptureHost* pHost)
    : CArborvaneBaseObject(pModel), m_pModel(pModel), m_pHost(pHost), m_guidID(NewGeoCaptureGuid())
{
    SetName(QStringLiteral("Mesh helper"));
    SetBoundingBox(SBox(SVector3(1.0f, 1.0f, 1.0f), SVector3(-1.0f, -1.0f, -1.0f)));
    m_pSetSequence = CreateProperty(QStringLiteral("Spine Actions:Set point sequence..."), PT_BOOLEAN, 0);
    m_pClearSequence = CreateProperty(QStringLiteral("Spine Actions:Clear point sequence"), PT_BOOLEAN, 0);
    m_pSendSpine = CreateProperty(QStringLiteral("Spine Actions:Send spine..."), PT_BOOLEAN, 0);
    m_pSelectBuddy = CreateProperty(QStringLiteral("Actions:Select buddy"), PT_BOOLEAN, 0);
    CreateTransformProperties(true, true, false);
}

CGeoCapture::~CGeoCapture()
{
    // The buddy may by now be paired with another dot, and that link must stay.
    if (m_pBuddy != nullptr && m_pBuddy->m_pBuddy == this)
        m_pBuddy->m_pBuddy = nullptr;
}

SGUID CGeoCapture::GetClassId() const
{
    static const std::uint64_t s_auWords[2] = {0x49157c8f5df66bb5ull, 0xec63ed7caa7d3d94ull};
    SGUID guid;
    std::memcpy(&guid, s_auWords, sizeof(guid));
    return guid;
}

QString CGeoCapture::GetTypeKey() const
{
    return QStringLiteral("GeoCapture");
}

void CGeoCapture::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    xml.SetChildInt("m_eType", m_eType);
    WriteGeoCaptureGuid(xml, "m_guidID", m_guidID);
    WriteGeoCaptureGuid(xml, "m_guidBuddyID", m_guidBuddyID);
    xml.SetChildFloat("m_fSuggestedRadius", m_fSuggestedRadius);
    // The sequence belongs to the start dot; ReadExtraXml stops at the same point for other types.
    if (m_eType != knStart)
        return;
    xml.SetChildInt("NumSequencePoints", int(m_aSequence.size()));
    if (m_aSequence.empty())
        return;
    // Little-endian floats, x, y, z per point.
    std::vector<quint32> auWords;
    auWords.reserve(m_aSequence.size() * 3);
    for (const SVector3& vecPoint : m_aSequence)
    {
        for (float fValue : {vecPoint.x, vecPoint.y, vecPoint.z})
        {
            // Copies the bits of the float so that the byte order can be set on an integer;
            // reading the float through an integer pointer would be undefined behaviour.
            quint32 uBits = 0;
            std::memcpy(&uBits, &fValue, sizeof(uBits));
            auWords.push_back(qToLittleEndian(uBits));
        }
    }
    xml.SetChildBinary("SequencePoints", auWords.data(), auWords.size() * sizeof(quint32));
}

void CGeoCapture::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    m_eType = xml.GetChildInt("m_eType", m_eType);
    ReadGeoCaptureGuid(xml, "m_guidID", m_guidID);
    ReadGeoCaptureGuid(xml, "m_guidBuddyID", m_guidBuddyID);
    m_fSuggestedRadius = xml.GetChildFloat("m_fSuggestedRadius", m_fSuggestedRadius);
    if (m_eType != knStart)
        return;

    // A negative count becomes 0 here, before the cast to size_t below would turn it into a huge
    // one.
    const int nClaimed = std::max(0, xml.GetChildInt("NumSequencePoints", 0));
    // The count may not size more points than the file holds.
    const std::string strText = xml.GetChildString("SequencePoints", "");
    // A point takes 12 bytes, three floats of 4. A claim of 5 points with 32 unpadded characters
    // gives 24 bytes, so 2 points are read and the warning below is printed.
    const std::size_t nHeld = GeoCaptureBase64Capacity(strText) / 12;
    std::size_t nCount = std::min(std::size_t(nClaimed), nHeld);
    std::vector<quint32> auWords(nCount * 3);
    // A text that fails to decode drops the whole sequence rather than keeping partly filled
    // points; the warning then says that 0 are held.
    if (nCount > 0 && !Base64Decode(strText.c_str(), auWords.data(), auWords.size() * sizeof(quint32)))
        nCount = 0;
    if (nCount < std::size_t(nClaimed))
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>Mesh helper [%s] claims %d sequence points but holds %d; the rest are left "
                                "out.\n",
                                qPrintable(GetName()), nClaimed, int(nCount));
    m_aSequence.resize(nCount);
    for (std::size_t i = 0; i < nCount; ++i)
    {
        float afValues[3];
        for (int j = 0; j < 3; ++j)
        {
            const quint32 uBits = qFromLittleEndian(auWords[i * 3 + std::size_t(j)]);
            std::memcpy(&afValues[j], &uBits, sizeof(float));
        }
        m_aSequence[i] = SVector3(afValues[0], afValues[1], afValues[2]);
    }
}

CGeoCapture* CGeoCapture::GetTargetDot()
{
    if (m_eType == knStart)
        return this;
    // A selection of both dots acts once, through the start dot.
    if (m_pBuddy != nullptr && !m_pBuddy->IsSelected())
        return m_pBuddy;
    // Reached by an end dot that has no buddy or whose buddy is selected too; callers then leave
    // the sequences alone.
    return nullptr;
}

void CGeoCapture::OnPropertyAction(ZelProperty* pProperty)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pProperty == m_pSetSequence || pProperty == m_pClearSequence || pProperty == m_pSendSpine)
    {
        CGeoCapture* pTarget = GetTargetDot();
        if (pTarget != nullptr && pProperty == m_pSetSequence)
        {
            // The reset comes before the picking, so that the sequence holds just the two ends and
            // picked points can go between them.
            if (!pTarget->ResetSequence())
                ZelSysApp::PrintMessage(pApp, "%s", kszGeoCaptureNoBuddy);
            else if (ZelDisplaySystem* pView = pApp != nullptr ? pApp->GetActiveDisplaySystem() : nullptr)
                pView->StartPicking(pTarget, 2);
        }
        else if (pTarget != nullptr && pProperty == m_pClearSequence)
        {
            // Clearing leaves the two dot positions in the sequence, not an empty list.
            pTarget->ResetSequence();
        }
        else if (pTarget != nullptr)
        {
            if (ZelDisplaySystem* pView = pApp != nullptr ? pApp->GetActiveDisplaySystem() : nullptr)
                pView->StartPicking(pTarget, 1);
        }
        SetSelected(true);
        return;
    }
    if (pProperty == m_pSelectBuddy)
    {
        if (m_pBuddy == nullptr)
        {
            ZelSysApp::PrintMessage(pApp, "%s", kszGeoCaptureNoBuddy);
            return;
        }
        m_pBuddy->SetSelected(true);
        // Shift or Ctrl extends the selection to both dots; otherwise it passes from this dot to
        // the buddy.
        if (pApp == nullptr || (!pApp->IsShiftDown() && !pApp->IsCtrlDown()))
            SetSelected(false);
        if (pApp != nullptr)
        {
            pApp->SelectionChanged(false);
            pApp->RequestRedraw();
        }
        return;
    }
    ZelDisplayObject::OnPropertyAction(pProperty);
}

bool CGeoCapture::IsActionProperty(ZelProperty* pProperty)
{
    if (pProperty != nullptr && (pProperty == m_pSetSequence || pProperty == m_pClearSequence ||
                                 pProperty == m_pSendSpine || pProperty == m_pSelectBuddy))
        return true;
    return ZelDisplayObject::IsActionProperty(pProperty);
}

void CGeoCapture::InvalidateTransform(bool /*bFromAncestor*/)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // While a document is being serialized the stored ends are left as they are, not replaced by
    // the dot positions.
    if (pApp != nullptr && pApp->IsDocumentSerializing())
        return;
    CGeoCapture* pTarget = GetTargetDot();
    if (pTarget == nullptr || pTarget->m_aSequence.size() < 2)
        return;
    // Both ends are refreshed whichever dot moved, and the points between them stay put. If both
    // dots are selected, the end dot's call does nothing and the start dot's own call updates both
    // ends.
    pTarget->m_aSequence.front() = pTarget->GetTranslation();
    if (pTarget->m_pBuddy != nullptr)
        pTarget->m_aSequence.back() = pTarget->m_pBuddy->GetTranslation();
}

bool CGeoCapture::CountsForBounds() const
{
    return false;
}

bool CGeoCapture::Supports3DRendering() const
{
    return true;
}

void CGeoCapture::OnManipulated(const SVector3& vecPoint, const SVector3& /*vecViewDirection*/, bool /*bAim*/,
                                ZelDisplayObject* pUnderCursor, const SVector3& vecRayStart,
                                const SVector3& vecRayEnd)
{
    PlaceAtSurfacePoint(vecPoint, pUnderCursor, vecRayStart, vecRayEnd);
}

void CGeoCapture::PlaceAtSurfacePoint(const SVector3& vecPoint, ZelDisplayObject* pUnderCursor,
                                      const SVector3& vecRayStart, const SVector3& vecRayEnd)
{
    if (pUnderCursor == nullptr || m_pHost == nullptr)
        return;
    SVector3 vecSurface;
    float fRadius = 0.0f;
    // On a miss neither the radius nor the position changes, so the dot stays where it was.
    if (!m_pHost->ProjectOntoNode(pUnderCursor, vecPoint, vecRayStart, vecRayEnd, vecSurface, fRadius))
        return;
    // The suggestion is 60% of the radius found here, so 0.5 gives 0.3. SendAsNewSpineGenerator
    // prefers it over its own estimate.
    m_fSuggestedRadius = 0.6f * fRadius;
    SetTranslation(vecSurface);
}

// The kinds are the values OnPropertyAction passes to StartPicking: 1 to pick the node, 2 to pick
// the points.
QString CGeoCapture::GetPickPrompt(int nKind)
{
    if (nKind == 1)
        return QStringLiteral("Please pick the parent node");
    if (nKind == 2)
        return QStringLiteral("Please pick a sequence from start ('S') to end ('E')");
    return QString();
}

// Links in one direction: a full pair needs a call on each dot. Null clears the pointer but leaves
// m_guidBuddyID as it was.
void CGeoCapture::SetBuddy(CGeoCapture* pOther)
{
    m_pBuddy = pOther;
    if (pOther != nullptr)
        m_guidBuddyID = pOther->m_guidID;
}

bool CGeoCapture::ResetSequence()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (m_pBuddy == nullptr)
    {
        ZelSysApp::PrintMessage(pApp, "%s", kszGeoCaptureNoBuddy);
        return false;
    }
    m_aSequence = {GetTranslation(), m_pBuddy->GetTranslation()};
    if (pApp != nullptr)
        pApp->RequestRedraw();
    return true;
}

// Starting from {S, E}, picking A and then B gives {S, A, E} and then {S, A, B, E}. A pick that
// hits no node adds nothing.
void CGeoCapture::OnPointPicked(const SVector3& vecPoint, const SVector3& vecRayStart, const SVector3& vecRayEnd,
                                CNode* pNode)
{
    if (pNode == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The undo step is added before the sequence and the suggested radius change.
    if (pApp != nullptr)
        pApp->AddUndo(this, QStringLiteral("Point in sequence"), false);
    // The picked point is the fallback; when the host finds a cross section, its centre is
    // inserted instead.
    SVector3 vecInserted = vecPoint;
    SVector3 vecCentre;
    float fRadius = 0.0f;
    if (m_pHost != nullptr && m_pHost->FindCrossSection(pNode, vecPoint, vecRayStart, vecRayEnd, vecCentre, fRadius))
    {
        vecInserted = vecCentre;
        m_fSuggestedRadius = 0.6f * fRadius;
    }
    // The end point stays last.
    m_aSequence.insert(m_aSequence.empty() ? m_aSequence.end() : m_aSequence.end() - 1, vecInserted);
}

void CGeoCapture::BuildSpinePoints(std::vector<SVector3>& aPoints)
{
    aPoints.clear();
    if (m_aSequence.size() >= 2)
    {
        // The last argument asks for ten points per stored point, so a sequence of 4 asks for 40.
        ResamplePolyline(m_aSequence, aPoints, int(m_aSequence.size()) * 10);
        return;
    }
    aPoints.push_back(GetTranslation());
    aPoints.push_back(m_pBuddy != nullptr ? m_pBuddy->GetTranslation() : GetTranslation());
}

void CGeoCapture::OnNodePicked(CNode* pNode)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (m_pBuddy == nullptr)
    {
        ZelSysApp::PrintMessage(pApp, "%s", kszGeoCaptureNoBuddy);
        return;
    }
    if (m_eType != knStart)
    {
        ZelSysApp::PrintMessage(pApp, "<error>INTERNAL: Node delivered to invalid object.\n");
        return;
    }
    // Labels and candidates have to run in parallel, because the index chosen in the menu is used
    // to look up the candidate.
    std::vector<CGenerator*> apCandidates;
    QStringList astrLabels;
    if (m_pHost != nullptr && pNode != nullptr)
        m_pHost->GetSpineDestinations(m_pModel, pNode, apCandidates, astrLabels);

    std::vector<SVector3> aPoints;
    if (apCandidates.empty())
    {
        BuildSpinePoints(aPoints);
        SendAsNewSpineGenerator(pNode, aPoints);
        return;
    }
    QStringList astrEntries = astrLabels;
    // With two candidates, entries 0 and 1 are the generators, 2 is the blank entry, which is
    // refused below, and 3 is the new generator.
    astrEntries << QString() << QStringLiteral("New generator");
    const int nChoice = pApp != nullptr ? pApp->ShowPopupMenu(astrEntries) : -1;
    if (nChoice < 0 || nChoice >= astrEntries.size() || astrEntries[nChoice].isEmpty())
        return;
    // Built after the menu, so a cancelled choice does no resampling.
    BuildSpinePoints(aPoints);
    if (nChoice < int(apCandidates.size()))
        SendToGenerator(pNode, apCandidates[std::size_t(nChoice)], aPoints);
    else
        SendAsNewSpineGenerator(pNode, aPoints);
}

void CGeoCapture::SendAsNewSpineGenerator(CNode* pPicked, const std::vector<SVector3>& aPoints)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (aPoints.size() < 2)
        return;
    if (pPicked == nullptr)
    {
        ZelSysApp::PrintMessage(pApp, "<warning>Please associate this GeoCapture object with a node in the model.\n");
        return;
    }
    if (m_pHost == nullptr || pApp == nullptr || pApp->GetActiveDocument() == nullptr)
    {
        ZelSysApp::PrintMessage(pApp, "<error>INTERNAL: Invalid model.\n");
        return;
    }
    const QString strName = m_pHost->MakeUniqueGeneratorName(m_pModel, QStringLiteral("Spine"));
    // A positive suggested radius wins. Failing that, 3% of the straight distance between the ends
    // is used, so 10 gives 0.3; if the ends coincide, -1 is passed on to the host.
    float fRadius = -1.0f;
    if (m_fSuggestedRadius > 0.0f)
        fRadius = m_fSuggestedRadius;
    else if (const float fDistance = (aPoints.back() - aPoints.front()).Length(); fDistance > 0.0f)
        fRadius = 0.03f * fDistance;
    CGenerator* pGenerator = m_pHost->CreateSpineGenerator(m_pModel, pPicked, strName, fRadius);
    if (pGenerator == nullptr)
        return;
    SetSelected(true);
    SendToGenerator(pPicked, pGenerator, aPoints);
    pApp->RequestGenerationEditorRefresh(true, false);
}

void CGeoCapture::SendToGenerator(CNode* pPicked, CGenerator* pGenerator, const std::vector<SVector3>& aPoints)
{
    if (m_pHost != nullptr && pPicked != nullptr && pGenerator != nullptr)
        m_pHost->SendToGenerator(pPicked, pGenerator, aPoints);
}
