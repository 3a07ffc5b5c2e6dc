/*
 * Writes a node's edits, state flags, hand-drawn record and freehand data into an XML record and
 * reads them back. The edits go out as a plain list, followed by an index block that ties common
 * slots, template parameters and forces to places in that list, so the reader loads the list first
 * and checks indices against its size. Undo uses the same pair of methods: while a snapshot is
 * recorded, painted grids go to the undo step and the XML keeps handles. Writers and readers are
 * linked by element names, and each entered element must be left again before its siblings are
 * used.
 */
#include "nodes/CNode.h"

#include "framework/ZelBezierSpline.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Binary payloads are little-endian floats and integers, copied as they lie in memory.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "node file data is stored in host byte order");

namespace
{

// Indexed by the common edit slot, for both writing and reading. The order must follow the slot
// constants, and a changed name makes the reader pass over that slot in files already saved. A
// slot added without a name would leave a null pointer at the end of the array.
constexpr std::array<const char*, CNode::CE_COUNT> kapCommonSlotNames = {
    "position", "rotation", "size_scalar", "num_children", "x", "y", "z", "sink",
    "anchor_x", "anchor_y", "anchor_z", "anchor_axis_x", "anchor_axis_y", "anchor_axis_z", "anchor_angle"};

// Pairs a layer's element name with its index in m_aLayers. The table order sets the order in the
// file, while the enum value selects the grid.
struct SLayerName
{
    const char* m_pName;
    SNodeFreehandData::ELayer m_eLayer;
};

// File order of the painted layers.
constexpr std::array<SLayerName, SNodeFreehandData::LAYER_COUNT> kaLayerNames = {{
    {"PaintDisplacement", SNodeFreehandData::LAYER_DISPLACEMENT},
    {"PaintVertices", SNodeFreehandData::LAYER_FEATURE_VERTICES},
    {"PaintRed", SNodeFreehandData::LAYER_RED},
    {"PaintGreen", SNodeFreehandData::LAYER_GREEN},
    {"PaintBlue", SNodeFreehandData::LAYER_BLUE},
    {"PaintAlpha", SNodeFreehandData::LAYER_PAINT_ALPHA},
    {"PaintRedPaint", SNodeFreehandData::LAYER_RED_PAINT},
    {"PaintGreenPaint", SNodeFreehandData::LAYER_GREEN_PAINT},
    {"PaintBluePaint", SNodeFreehandData::LAYER_BLUE_PAINT},
}};

constexpr std::size_t knVectorBytes = 3 * sizeof(float);
constexpr std::size_t knMatrixBytes = 9 * sizeof(float);
// WriteExtraXml multiplies the spot count by this size, whereas the reader goes by
// sizeof(SClickSpot), so the two have to agree.
constexpr std::size_t knSpotBytes = 28;
constexpr std::size_t knOldSpotBytes = 12;
// Empty vertex-edit slots cost memory but no file text; this bounds what a file can ask for.
constexpr qint64 knMaxVertexEditSlots = 1 << 16;

void WriteVector(ZelMasterXMLInterface& xml, const char* pName, const SVector3& vec)
{
    const float af[3] = {vec.x, vec.y, vec.z};
    xml.SetChildBinary(pName, af, sizeof(af));
}

// A failed read leaves vec as it was, so the caller's value acts as the default.
void ReadVector(const ZelMasterXMLInterface& xml, const char* pName, SVector3& vec)
{
    float af[3];
    if (xml.GetChildBinary(pName, af, sizeof(af)))
        vec = SVector3{af[0], af[1], af[2]};
}

void WriteMatrix(ZelMasterXMLInterface& xml, const char* pName, const SMatrix3x3& mat)
{
    xml.SetChildBinary(pName, mat.m_afData, knMatrixBytes);
}

void ReadMatrix(const ZelMasterXMLInterface& xml, const char* pName, SMatrix3x3& mat)
{
    // Read into a local array first, so a failed read cannot leave the matrix partly overwritten.
    float af[9];
    if (xml.GetChildBinary(pName, af, sizeof(af)))
        std::memcpy(mat.m_afData, af, sizeof(af));
}

// The most bytes the Base64 text of element pName can hold; 0 when it is absent.
qint64 BinaryCapacity(const ZelMasterXMLInterface& xml, const char* pName)
{
    // Four Base64 characters carry three bytes, and the extra 3 covers rounding. A text of 32
    // characters gives 32 / 4 * 3 + 3 = 27, slightly more than the 24 bytes it can really hold, so
    // this is an upper bound and the actual read still has to succeed.
    return qint64(xml.GetChildString(pName, "").size()) / 4 * 3 + 3;
}

// nCount records of nBytes each from element pName; false, and aOut unchanged, when the text
// cannot hold them.
template <typename T>
bool ReadArray(const ZelMasterXMLInterface& xml, const char* pName, qint64 nCount, std::vector<T>& aOut)
{
    // A count of zero is a valid empty array: the output is cleared and the call succeeds, even if
    // the element is absent.
    if (nCount <= 0)
    {
        aOut.clear();
        return true;
    }
    // The count comes from the file, so it is compared with the text length before memory is
    // allocated for it. Dividing the capacity avoids the overflow that multiplying the count could
    // cause: 27 bytes hold 27 / 12 = 2 packed vectors, so a count of 3 is refused.
    if (nCount > BinaryCapacity(xml, pName) / qint64(sizeof(T)))
        return false;
    // Filled apart from aOut and moved over after success, which keeps the caller's data on
    // failure.
    std::vector<T> aRead(static_cast<size_t>(nCount));
    if (!xml.GetChildBinary(pName, aRead.data(), size_t(nCount) * sizeof(T)))
        return false;
    aOut = std::move(aRead);
    return true;
}

// The stored form of a vector, three floats without padding. Vectors are converted through it so
// that the file does not depend on the memory layout of SVector3.
struct SPacked3
{
    float af[3];
};
// Padding here would change the record size in the file and break the byte counts used by
// WriteVectorList.
static_assert(sizeof(SPacked3) == knVectorBytes);

std::vector<SPacked3> PackVectors(const std::vector<SVector3>& aVectors)
{
    std::vector<SPacked3> aPacked(aVectors.size());
    for (size_t i = 0; i < aVectors.size(); ++i)
        aPacked[i] = SPacked3{{aVectors[i].x, aVectors[i].y, aVectors[i].z}};
    return aPacked;
}

std::vector<SVector3> UnpackVectors(const std::vector<SPacked3>& aPacked)
{
    std::vector<SVector3> aVectors(aPacked.size());
    for (size_t i = 0; i < aPacked.size(); ++i)
        aVectors[i] = SVector3{aPacked[i].af[0], aPacked[i].af[1], aPacked[i].af[2]};
    return aVectors;
}

void WriteVectorList(ZelMasterXMLInterface& xml, const char* pCountName, const char* pName,
                     const std::vector<SVector3>& aVectors)
{
    // The count is written for an empty list too, while the data element is left out.
    // ReadVectorList then clears its target for a count of 0.
    xml.SetChildInt(pCountName, int(aVectors.size()));
    if (aVectors.empty())
        return;
    const std::vector<SPacked3> aPacked = PackVectors(aVectors);
    xml.SetChildBinary(pName, aPacked.data(), aPacked.size() * knVectorBytes);
}

// Only prints the message. Keeping or dropping the data is up to the caller.
void ReportDamaged(const CNode& node, const char* pElement)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[%s] '%s' is damaged or truncated.  It was not read.\n",
                            qPrintable(node.GetName()), pElement);
}

void ReadVectorList(const ZelMasterXMLInterface& xml, const CNode& node, const char* pCountName,
                    const char* pName, std::vector<SVector3>& aVectors)
{
    // A missing or negative count becomes 0, which empties the target list. Damaged data, in
    // contrast, leaves the list as it was.
    const int nCount = qMax(0, xml.GetChildInt(pCountName, 0));
    std::vector<SPacked3> aPacked;
    if (!ReadArray(xml, pName, nCount, aPacked))
    {
        ReportDamaged(node, pName);
        return;
    }
    aVectors = UnpackVectors(aPacked);
}

// Used in messages, where a node without a generator gets an empty name.
QString GeneratorName(const CGenerator* pGenerator)
{
    return pGenerator != nullptr ? pGenerator->GetName() : QString();
}

void WriteProfile(ZelMasterXMLInterface& xml, const ZelBezierSpline& curve)
{
    xml.BeginChild("profile");
    for (const ZelBezierSpline::SControlPoint& point : curve.GetControlPoints())
    {
        xml.BeginChild("ControlPoint");
        xml.SetChildDouble("X", point.m_fX);
        xml.SetChildDouble("Y", point.m_fY);
        xml.SetChildDouble("TangentX", point.m_fTangentX);
        xml.SetChildDouble("TangentY", point.m_fTangentY);
        xml.SetChildDouble("Length", point.m_fLength);
        xml.ExitChild();
    }
    xml.ExitChild();
}

// Expects the cursor on the profile element and leaves it there. The result is never null: a
// profile without points gives a curve with no points added.
std::unique_ptr<ZelBezierSpline> ReadProfile(ZelMasterXMLInterface& xml)
{
    auto pCurve = std::make_unique<ZelBezierSpline>();
    if (!xml.EnterFirstChild())
        return pCurve;
    do
    {
        // In a do-while loop, continue goes on to the loop condition, so NextSibling still
        // advances past the foreign element.
        if (!xml.IsName("ControlPoint"))
            continue;
        const ZelBezierSpline::SPoint position{float(xml.GetChildDouble("X", 0.0)),
                                               float(xml.GetChildDouble("Y", 0.0))};
        const ZelBezierSpline::SPoint tangent{float(xml.GetChildDouble("TangentX", 1.0)),
                                              float(xml.GetChildDouble("TangentY", 0.0))};
        pCurve->AddControlPoint(position, tangent, float(xml.GetChildDouble("Length", 0.001)));
    } while (xml.NextSibling());
    xml.ExitChild();
    return pCurve;
}

// Writes the grid as binary text inside the layer element. Width and height are widened before
// they are multiplied, so a large grid does not overflow int. The caller has checked that the
// layer holds data.
void WriteLayer(ZelMasterXMLInterface& xml, const char* pName, const SRamChunk& layer)
{
    xml.BeginChild(pName);
    xml.SetChildInt("m_nWidth", layer.m_nWidth);
    xml.SetChildInt("m_nHeight", layer.m_nHeight);
    xml.SetChildInt("m_bWasClear", layer.m_bWasClear ? 1 : 0);
    xml.SetChildBinary("m_pData", layer.m_pData.get(),
                       size_t(layer.m_nWidth) * size_t(layer.m_nHeight) * sizeof(float));
    xml.ExitChild();
}

// In an undo snapshot the grid travels as a data block of the undo step; the record holds only the
// block's handle, which means something to this session's undo steps and nothing anywhere else.
void WriteLayerToUndoStep(ZelMasterXMLInterface& xml, ZelSysApp& app, const char* pName, const SRamChunk& layer)
{
    xml.BeginChild(pName);
    xml.SetChildInt("m_nWidth", layer.m_nWidth);
    xml.SetChildInt("m_nHeight", layer.m_nHeight);
    xml.SetChildInt("m_bWasClear", layer.m_bWasClear ? 1 : 0);
    xml.BeginChild("RamChunk");
    const std::int64_t nHandle = app.AttachUndoData(
        layer.m_pData.get(), size_t(layer.m_nWidth) * size_t(layer.m_nHeight) * sizeof(float));
    // A handle of 0 means the undo step did not take the grid. RamChunk is then left without
    // pData, which ReadLayer takes as an order to keep its current grid.
    if (nHandle != 0)
        xml.SetChildBinary("pData", &nHandle, sizeof(nHandle));
    xml.ExitChild();
    xml.ExitChild();
}

// The cursor is on the layer element.
void ReadLayer(ZelMasterXMLInterface& xml, const CNode& node, const char* pName, SRamChunk& layer)
{
    // The current size and clear flag serve as defaults for missing elements. A size below 1 ends
    // the read with the grid unchanged.
    const int nWidth = xml.GetChildInt("m_nWidth", layer.m_nWidth);
    const int nHeight = xml.GetChildInt("m_nHeight", layer.m_nHeight);
    layer.m_bWasClear = xml.GetChildInt("m_bWasClear", layer.m_bWasClear ? 1 : 0) != 0;
    if (nWidth < 1 || nHeight < 1)
        return;
    const qint64 nTexels = qint64(nWidth) * qint64(nHeight);
    // The RamChunk element tells the two forms apart: with it the grid comes from the undo step,
    // without it from binary text in the file.
    if (xml.EnterChild("RamChunk"))
    {
        std::int64_t nHandle = 0;
        const bool bHasHandle = xml.GetChildBinary("pData", &nHandle, sizeof(nHandle)) && nHandle != 0;
        // Left before the early returns below, so the cursor is back on the layer element
        // whichever way this method ends.
        xml.ExitChild();
        // A step that did not take the grid leaves it as it is.
        if (!bHasHandle)
            return;
        ZelSysApp* pApp = ZelSysApp::Get();
        const std::uint8_t* pBlock =
            pApp != nullptr ? pApp->FindUndoData(nHandle, size_t(nTexels) * sizeof(float)) : nullptr;
        // The block is requested by handle and exact byte count. When none is found, the current
        // grid stays and a message is printed.
        if (pBlock == nullptr)
        {
            ZelSysApp::PrintMessage(pApp,
                                    "<error>[%s] '%s' refers to undo data that this session does not hold.  "
                                    "It was not read.\n",
                                    qPrintable(node.GetName()), pName);
            return;
        }
        // A grid of the same size is overwritten in place. Otherwise the stroke buffer is dropped
        // along with the old grid, since it would no longer match the new size.
        if (layer.m_nWidth != nWidth || layer.m_nHeight != nHeight || layer.m_pData == nullptr)
        {
            layer.m_pStrokeBuffer.reset();
            layer.m_pData = std::make_unique<float[]>(size_t(nTexels));
            layer.m_nWidth = nWidth;
            layer.m_nHeight = nHeight;
        }
        std::memcpy(layer.m_pData.get(), pBlock, size_t(nTexels) * sizeof(float));
        return;
    }
    // Checks the claimed size against the text before allocating. A 1024 x 1024 grid needs 1048576
    // floats, or 4194304 bytes, and a short text claiming that size is refused here.
    if (nTexels > BinaryCapacity(xml, "m_pData") / qint64(sizeof(float)))
    {
        ReportDamaged(node, pName);
        return;
    }
    // Decoded into a new buffer that replaces the current grid once the read has succeeded, so
    // damaged data leaves the painted grid intact.
    auto pData = std::make_unique<float[]>(size_t(nTexels));
    if (!xml.GetChildBinary("m_pData", pData.get(), size_t(nTexels) * sizeof(float)))
    {
        ReportDamaged(node, pName);
        return;
    }
    // The stroke buffer only fits a grid of the same size.
    if (layer.m_nWidth != nWidth || layer.m_nHeight != nHeight)
        layer.m_pStrokeBuffer.reset();
    layer.m_pData = std::move(pData);
    layer.m_nWidth = nWidth;
    layer.m_nHeight = nHeight;
}

// Field names must match those in ReadBend exactly. A name changed on one side makes that field
// fall back to its default without a message.
void WriteBend(ZelMasterXMLInterface& xml, const SFreehandBend& bend)
{
    xml.BeginChild("Bend");
    xml.SetChildFloat("m_fPivot", bend.m_fPivot);
    xml.SetChildFloat("m_fGrab", bend.m_fGrab);
    xml.SetChildFloat("m_fCurvature", bend.m_fCurvature);
    xml.SetChildFloat("m_fTwist", bend.m_fTwist);
    xml.SetChildBool("m_bTwist", bend.m_bTwist);
    xml.SetChildBool("m_bShift", bend.m_bShift);
    WriteMatrix(xml, "m_matStartWhenApplied", bend.m_matStartWhenApplied);
    WriteMatrix(xml, "m_matInverseWhenApplied", bend.m_matInverseWhenApplied);
    WriteVector(xml, "m_vecStartPos", bend.m_vecStartPos);
    WriteVector(xml, "m_vecGrabAtBend", bend.m_vecGrabAtBend);
    WriteVector(xml, "m_vecBendPos", bend.m_vecBendPos);
    WriteMatrix(xml, "m_matPivotWhenApplied", bend.m_matPivotWhenApplied);
    WriteMatrix(xml, "m_matPivotInverseWhenApplied", bend.m_matPivotInverseWhenApplied);
    WriteVector(xml, "m_vecPivotPosWhenApplied", bend.m_vecPivotPosWhenApplied);
    xml.ExitChild();
}

// Starts from a default bend and uses its values for missing fields, so an incomplete element
// still gives a complete bend.
SFreehandBend ReadBend(const ZelMasterXMLInterface& xml)
{
    SFreehandBend bend;
    bend.m_fPivot = xml.GetChildFloat("m_fPivot", bend.m_fPivot);
    bend.m_fGrab = xml.GetChildFloat("m_fGrab", bend.m_fGrab);
    bend.m_fCurvature = xml.GetChildFloat("m_fCurvature", bend.m_fCurvature);
    bend.m_fTwist = xml.GetChildFloat("m_fTwist", bend.m_fTwist);
    bend.m_bTwist = xml.GetChildBool("m_bTwist", bend.m_bTwist);
    bend.m_bShift = xml.GetChildBool("m_bShift", bend.m_bShift);
    ReadMatrix(xml, "m_matStartWhenApplied", bend.m_matStartWhenApplied);
    ReadMatrix(xml, "m_matInverseWhenApplied", bend.m_matInverseWhenApplied);
    ReadVector(xml, "m_vecStartPos", bend.m_vecStartPos);
    ReadVector(xml, "m_vecGrabAtBend", bend.m_vecGrabAtBend);
    ReadVector(xml, "m_vecBendPos", bend.m_vecBendPos);
    ReadMatrix(xml, "m_matPivotWhenApplied", bend.m_matPivotWhenApplied);
    ReadMatrix(xml, "m_matPivotInverseWhenApplied", bend.m_matPivotInverseWhenApplied);
    ReadVector(xml, "m_vecPivotPosWhenApplied", bend.m_vecPivotPosWhenApplied);
    return bend;
}
} // namespace

// ---- Writing ----

void CNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    ZelDisplayObject::WriteExtraXml(xml);

    if (!m_vecEdits.empty())
    {
        ZelBezierSpline minCurve;
        minCurve.SetPreset(ZelBezierSpline::c_nPresetMin);
        xml.BeginChild("Edits");
        for (const SNodeEdit& edit : m_vecEdits)
        {
            xml.BeginChild("Edit");
            // The value is written as an integer whatever kind of edit it is, and ReadExtraXml
            // puts it back with SetInt. The type is not stored; it follows from the slot or
            // parameter that refers to the edit.
            xml.SetAttributeInt("offset", edit.m_value.GetInt());
            if (edit.m_nOverride != 0)
                xml.SetAttributeInt("override", edit.m_nOverride);
            // A curve equal to the minimum preset is left out to keep the file short, so such an
            // edit is read back without a curve.
            if (edit.m_pCurve && !(*edit.m_pCurve == minCurve))
                WriteProfile(xml, *edit.m_pCurve);
            xml.ExitChild();
        }
        xml.ExitChild();

        xml.BeginChild("Indices");
        for (int nSlot = 0; nSlot < CE_COUNT; ++nSlot)
        {
            // Unedited slots get no element. The reader leaves slots it finds no element for as
            // they are.
            if (m_anCommonEditIndex[size_t(nSlot)] == -1)
                continue;
            xml.BeginChild(kapCommonSlotNames[size_t(nSlot)]);
            xml.SetAttributeInt("index", m_anCommonEditIndex[size_t(nSlot)]);
            xml.ExitChild();
        }
        const std::vector<SPropertyTemplate>& aTemplates = GetPropertyTemplates();
        for (size_t i = 0; m_pParameters != nullptr && i < aTemplates.size(); ++i)
        {
            if (m_pParameters[i].m_nEditIndex == -1)
                continue;
            xml.BeginChild("derived");
            // Stored by key and not by record number, so the link survives a change in the order
            // of the templates.
            xml.SetAttributeString("which_name", aTemplates[i].m_strKey.toStdString());
            xml.SetAttributeInt("index", m_pParameters[i].m_nEditIndex);
            xml.ExitChild();
        }
        for (size_t i = 0; i < m_vecForceParameters.size(); ++i)
        {
            if (m_vecForceParameters[i].m_nEditIndex == -1)
                continue;
            xml.BeginChild("force");
            // Forces are stored by their place in m_vecForceParameters, so the entries must be in
            // the same order when the record is read.
            xml.SetAttributeInt("which", int(i));
            xml.SetAttributeInt("index", m_vecForceParameters[i].m_nEditIndex);
            xml.ExitChild();
        }
        xml.ExitChild();
    }

    xml.SetChildBool("m_bHasSkin", TestState(NS_HAS_SKIN));
    xml.SetChildBool("m_bValidPosition", TestState(NS_VALID_POSITION));
    xml.SetChildBool("m_bDeleted", TestState(NS_DELETED));
    xml.SetChildBool("m_bCulled", TestState(NS_CULLED));
    xml.SetChildBool("m_bAllowForces", TestState(NS_ALLOW_FORCES));
    xml.SetChildInt("m_nAnchorIndex", m_nAnchorIndex);
    xml.SetChildBool("m_bParentGeneration", TestState(NS_PARENT_GENERATION));
    xml.SetChildBool("m_bSiblingExtensions", TestState(NS_SIBLING_EXTENSIONS));

    if (m_pHandDrawn)
    {
        const SHandDrawnRecord& record = *m_pHandDrawn;
        xml.BeginChild("HandDrawn");
        WriteVectorList(xml, "NumHandDrawnPoints", "HandDrawnPoints", record.m_vHandDrawnPoints);
        WriteVectorList(xml, "NumTransformedControlPoints", "TransformedControlPoints",
                        record.m_vTransformedControlPoints);
        WriteVectorList(xml, "NumControlPointOffsets", "ControlPointOffsets", record.m_vControlPointOffsets);
        xml.SetChildInt("NumControlPointStyles", int(record.m_vControlPointStyles.size()));
        if (!record.m_vControlPointStyles.empty())
            xml.SetChildBinary("ControlPointStyles", record.m_vControlPointStyles.data(),
                               record.m_vControlPointStyles.size() * sizeof(std::int32_t));
        WriteVector(xml, "m_vecStartPos", record.m_vecStartPos);
        WriteMatrix(xml, "m_matStart", record.m_matStart);
        WriteMatrix(xml, "m_matStartInverse", record.m_matStartInverse);
        WriteVector(xml, "m_vecOffset", record.m_vecOffset);
        xml.SetChildFloat("m_fStartSizeScalar", record.m_fStartSizeScalar);
        xml.SetChildFloat("m_fControlPointScalar", record.m_fControlPointScalar);
        xml.SetChildBool("m_bAllowFirstControlPointToMove", record.m_bAllowFirstControlPointToMove);
        // From here on the values belong to the node and not to the record. They are stored just
        // for hand-drawn nodes, and ReadExtraXml takes them from the same element.
        xml.SetChildFloat("m_fAbsoluteStartPercent", m_fAbsoluteStartPercent);
        xml.SetChildFloat("m_fRelativeStartPercent", m_fRelativeStartPercent);
        xml.SetChildFloat("m_fRelativeStartPercentForParentCurve", m_fRelativeStartPercentForParentCurve);
        xml.SetChildFloat("m_fAngleStartPercent", m_fAngleStartPercent);
        // The unsigned seed passes through a signed int and returns unchanged: 4000000000 is
        // written as -294967296, and the cast on reading gives 4000000000 again.
        xml.SetChildInt("m_uiSeedId", int(m_uiSeedId));
        xml.SetChildFloat("m_fLocalSizeScalar", m_fLocalSizeScalar);
        xml.SetChildFloat("m_fSink", m_fSink);
        xml.SetChildFloat("m_fInheritedSizeScalar", m_fInheritedSizeScalar);
        xml.ExitChild();
    }

    if (m_pFreehand)
    {
        const SNodeFreehandData& data = *m_pFreehand;
        xml.BeginChild("FreeHand");
        if (!data.m_aBends.empty())
        {
            xml.BeginChild("Bends");
            xml.SetChildInt("m_nCurrentBendIndex", data.m_nCurrentBendIndex);
            for (const SFreehandBend& bend : data.m_aBends)
                WriteBend(xml, bend);
            xml.ExitChild();
        }
        // Undo snapshots hand the grids to the undo step instead of writing megabytes of text.
        ZelSysApp* pApp = ZelSysApp::Get();
        // True only with a non-null pApp, which allows the dereference in the loop below.
        const bool bRecordingUndo = pApp != nullptr && pApp->IsRecordingUndo();
        for (const SLayerName& layerName : kaLayerNames)
        {
            const SRamChunk& layer = data.m_aLayers[size_t(layerName.m_eLayer)];
            if (!layer.HasData())
                continue;
            if (bRecordingUndo)
                WriteLayerToUndoStep(xml, *pApp, layerName.m_pName, layer);
            else
                WriteLayer(xml, layerName.m_pName, layer);
        }
        if (!data.m_aVertexEdits.empty())
        {
            const int nSkins = int(data.m_aVertexEdits.size());
            // The first row sets the level count for the whole table, so rows are expected to be
            // of equal length. A shorter row is bounded by its own size in the loop.
            const int nLods = int(data.m_aVertexEdits[0].size());
            xml.BeginChild("VertexEdits");
            xml.SetChildInt("NumSkins", nSkins);
            xml.SetChildInt("NumLods", nLods);
            xml.BeginChild("Editors");
            for (int nSkin = 0; nSkin < nSkins; ++nSkin)
            {
                const auto& aRow = data.m_aVertexEdits[size_t(nSkin)];
                for (int nLod = 0; nLod < nLods && nLod < int(aRow.size()); ++nLod)
                {
                    SNodeVertexEdits* pEdits = aRow[size_t(nLod)].get();
                    // Unmodified slots are not written. The table size is stored separately, so
                    // the reader can restore the empty slots around the written ones.
                    if (pEdits == nullptr || !pEdits->m_bModified)
                        continue;
                    xml.BeginChild("Editor");
                    xml.SetChildInt("Skin", nSkin);
                    xml.SetChildInt("Lod", nLod);
                    pEdits->WriteNodeEdits(xml);
                    xml.ExitChild();
                }
            }
            xml.ExitChild();
            xml.ExitChild();
        }
        if (!data.m_aSpots.empty())
        {
            xml.BeginChild("Clicks");
            xml.SetChildInt("NumClicks", int(data.m_aSpots.size()));
            xml.SetChildBinary("Spots", data.m_aSpots.data(), data.m_aSpots.size() * knSpotBytes);
            xml.ExitChild();
        }
        if (data.m_nTrimStyle != SNodeFreehandData::knTrimNone)
        {
            xml.BeginChild("Trim");
            xml.SetChildFloat("trim_m_fDistanceAlongSampledSpine", data.m_fTrimDistance);
            xml.SetChildFloat("trim_m_fLengthScale", data.m_fTrimLengthScale);
            xml.SetChildInt("trim_style", data.m_nTrimStyle);
            xml.ExitChild();
        }
        xml.ExitChild();
    }
}

// ---- Reading ----

void CNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    ZelDisplayObject::ReadExtraXml(xml);
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bApplyingUndo = pApp != nullptr && pApp->IsApplyingUndo();
    const QString strGenerator = GeneratorName(m_pGenerator);

    if (xml.GetChildBool("HasProperties", false))
    {
        CreateCommonEditProperties(GetPropertyTemplates());
        SyncCommonEditProperties(GetPropertyTemplates());
    }
    // Must come before the flags and the edits are read: it resets the deleted flag, and new edits
    // are appended to the list, which has to be empty for the stored indices to fit.
    if (bApplyingUndo)
        ClearNodeEdits();

    // Each flag falls back to its current state, so a record without the element leaves it
    // unchanged.
    SetState(NS_HAS_SKIN, xml.GetChildBool("m_bHasSkin", TestState(NS_HAS_SKIN)));
    SetState(NS_VALID_POSITION, xml.GetChildBool("m_bValidPosition", TestState(NS_VALID_POSITION)));
    SetState(NS_DELETED, xml.GetChildBool("m_bDeleted", TestState(NS_DELETED)));
    SetState(NS_CULLED, xml.GetChildBool("m_bCulled", TestState(NS_CULLED)));
    SetState(NS_ALLOW_FORCES, xml.GetChildBool("m_bAllowForces", TestState(NS_ALLOW_FORCES)));
    m_nAnchorIndex = xml.GetChildInt("m_nAnchorIndex", m_nAnchorIndex);
    SetState(NS_PARENT_GENERATION, xml.GetChildBool("m_bParentGeneration", TestState(NS_PARENT_GENERATION)));
    SetState(NS_SIBLING_EXTENSIONS, xml.GetChildBool("m_bSiblingExtensions", TestState(NS_SIBLING_EXTENSIONS)));

    if (xml.EnterChild("Edits"))
    {
        if (xml.EnterFirstChild())
        {
            do
            {
                if (!xml.IsName("Edit"))
                    continue;
                // Edit indices are 16-bit: further edits could never be referred to.
                if (m_vecEdits.size() >= size_t(INT16_MAX))
                    break;
                SNodeEdit edit;
                edit.m_value.SetInt(xml.GetAttributeInt("offset", 0));
                edit.m_nOverride = std::int16_t(xml.GetAttributeInt("override", 0));
                if (xml.EnterChild("profile"))
                {
                    edit.m_pCurve = ReadProfile(xml);
                    xml.ExitChild();
                }
                m_vecEdits.push_back(std::move(edit));
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    // Taken once the list is complete. Valid indices run from 0 to nEdits - 1, and the checks
    // below depend on this number.
    const int nEdits = int(m_vecEdits.size());

    if (xml.EnterChild("Indices"))
    {
        const std::vector<SPropertyTemplate>& aTemplates = GetPropertyTemplates();
        // Collects the edit indices claimed by template parameters, because two parameters sharing
        // one edit would change each other's value.
        std::set<int> setUsedIndices;
        if (xml.EnterFirstChild())
        {
            do
            {
                bool bSlot = false;
                for (int nSlot = 0; nSlot < CE_COUNT && !bSlot; ++nSlot)
                {
                    if (!xml.IsName(kapCommonSlotNames[size_t(nSlot)]))
                        continue;
                    bSlot = true;
                    int nIndex = std::int16_t(xml.GetAttributeInt("index", -1));
                    if (nIndex >= nEdits)
                    {
                        ZelSysApp::PrintMessage(pApp,
                                                "<error>[INTERNAL ERROR - '%s'] Node edit index out of range for "
                                                "'%s'.  Edit removed.\n",
                                                qPrintable(strGenerator), kapCommonSlotNames[size_t(nSlot)]);
                        // The reference is dropped while the edit stays in the list. The other
                        // slots keep their positions, as removing an entry would shift their
                        // indices.
                        nIndex = -1;
                    }
                    // Any negative number is stored as -1, the mark for no edit.
                    m_anCommonEditIndex[size_t(nSlot)] = std::int16_t(nIndex < 0 ? -1 : nIndex);
                }
                if (bSlot)
                    continue;

                if (xml.IsName("derived"))
                {
                    const std::string strName = xml.GetAttributeString("which_name", "");
                    const QString strKey = QString::fromStdString(strName);
                    const std::map<QString, int>& mapNames = GetPropertyNameMap();
                    const auto it = mapNames.find(strKey);
                    // The key decides when it is known. Otherwise the number in "which" is
                    // translated by MapLegacyTemplateIndex; WriteExtraXml does not write that
                    // attribute for template parameters.
                    const int nRecord =
                        it != mapNames.end() ? it->second : MapLegacyTemplateIndex(xml.GetAttributeInt("which", -1));
                    int nIndex = xml.GetAttributeInt("index", -1);
                    if (nIndex >= 0 && setUsedIndices.count(nIndex) != 0)
                    {
                        ZelSysApp::PrintMessage(pApp,
                                                "<error>[INTERNAL ERROR - '%s'] Node edit index '%d' found on "
                                                "mulitple properties.  Edit removed for '%s'.\n",
                                                qPrintable(strGenerator), nIndex, strName.c_str());
                        continue;
                    }
                    // The index counts as taken even if the record turns out to be unknown below,
                    // so a later element with the same index is still dropped.
                    setUsedIndices.insert(nIndex);
                    if (m_pParameters == nullptr || nRecord < 0 || nRecord >= int(aTemplates.size()) || nIndex < 0)
                        continue;
                    if (nIndex >= nEdits)
                    {
                        ZelSysApp::PrintMessage(pApp,
                                                "<error>[INTERNAL ERROR - '%s'] Node edit index out of range for "
                                                "property %s.  Edit removed.\n",
                                                qPrintable(strGenerator), strName.c_str());
                        nIndex = -1;
                    }
                    m_pParameters[nRecord].m_nEditIndex = std::int16_t(nIndex);
                    continue;
                }

                if (xml.IsName("force"))
                {
                    const int nWhich = xml.GetAttributeInt("which", -1);
                    int nIndex = xml.GetAttributeInt("index", -1);
                    // Forces are matched by position. An entry for a force the node does not have
                    // is skipped without a message.
                    if (nWhich < 0 || nIndex < 0 || nWhich >= int(m_vecForceParameters.size()))
                        continue;
                    if (nIndex >= nEdits)
                    {
                        ZelSysApp::PrintMessage(pApp,
                                                "<error>[INTERNAL ERROR - '%s'] Node edit index out of range for "
                                                "force %d.  Edit removed.\n",
                                                qPrintable(strGenerator), nWhich);
                        nIndex = -1;
                    }
                    m_vecForceParameters[size_t(nWhich)].m_nEditIndex = nIndex;
                }
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    // A selected node's edit properties show the edits just read, not the ones they were filled
    // from before (an undo step cleared them to nothing above).
    SyncCommonEditProperties(GetPropertyTemplates());

    if (xml.EnterChild("HandDrawn"))
    {
        // An existing record is reused, so parts that are missing or damaged in the file keep
        // their present values.
        if (!m_pHandDrawn)
            m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
        SHandDrawnRecord& record = *m_pHandDrawn;
        ReadVectorList(xml, *this, "NumHandDrawnPoints", "HandDrawnPoints", record.m_vHandDrawnPoints);
        // The polygon is P0, out0, in1, P1, ...: none or 3n - 2 entries; anything else is not one.
        std::vector<SVector3> aPolygon = record.m_vTransformedControlPoints;
        ReadVectorList(xml, *this, "NumTransformedControlPoints", "TransformedControlPoints", aPolygon);
        // An empty polygon needs remainder 0 and any other needs 1. Two points give 3 * 2 - 2 = 4
        // entries and three give 7, both with remainder 1, while 5 entries leave 2 and are
        // refused. The check runs on a copy, so a refused polygon does not replace the current
        // one.
        if (aPolygon.size() % 3 == (aPolygon.empty() ? 0u : 1u))
            record.m_vTransformedControlPoints = std::move(aPolygon);
        else
            ReportDamaged(*this, "TransformedControlPoints");
        ReadVectorList(xml, *this, "NumControlPointOffsets", "ControlPointOffsets", record.m_vControlPointOffsets);
        if (!ReadArray(xml, "ControlPointStyles", qMax(0, xml.GetChildInt("NumControlPointStyles", 0)),
                       record.m_vControlPointStyles))
            ReportDamaged(*this, "ControlPointStyles");
        ReadVector(xml, "m_vecStartPos", record.m_vecStartPos);
        ReadMatrix(xml, "m_matStart", record.m_matStart);
        ReadMatrix(xml, "m_matStartInverse", record.m_matStartInverse);
        ReadVector(xml, "m_vecOffset", record.m_vecOffset);
        record.m_fStartSizeScalar = xml.GetChildFloat("m_fStartSizeScalar", record.m_fStartSizeScalar);
        record.m_fControlPointScalar = xml.GetChildFloat("m_fControlPointScalar", record.m_fControlPointScalar);
        record.m_bAllowFirstControlPointToMove =
            xml.GetChildBool("m_bAllowFirstControlPointToMove", record.m_bAllowFirstControlPointToMove);
        m_fAbsoluteStartPercent = xml.GetChildFloat("m_fAbsoluteStartPercent", 0.0f);
        m_fRelativeStartPercent = xml.GetChildFloat("m_fRelativeStartPercent", 0.0f);
        // Falls back to the relative start percent read just before, so these two reads must stay
        // in this order.
        m_fRelativeStartPercentForParentCurve =
            xml.GetChildFloat("m_fRelativeStartPercentForParentCurve", m_fRelativeStartPercent);
        m_fAngleStartPercent = xml.GetChildFloat("m_fAngleStartPercent", 0.0f);
        m_uiSeedId = std::uint32_t(xml.GetChildInt("m_uiSeedId", 0));
        m_fLocalSizeScalar = xml.GetChildFloat("m_fLocalSizeScalar", 1.0f);
        m_fSink = xml.GetChildFloat("m_fSink", 0.0f);
        m_fInheritedSizeScalar = xml.GetChildFloat("m_fInheritedSizeScalar", 1.0f);
        xml.ExitChild();
        CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        if (pModel != nullptr)
            pModel->RemoveControlPoints(this, true);
    }
    else if (m_pHandDrawn)
    {
        // No HandDrawn element means the stored state was not hand-drawn, so the node's present
        // hand-drawn state must not outlive the read.
        ClearHandDrawn();
    }

    // This return skips everything below, so data unrelated to freehand editing has to be read
    // above this point.
    if (!xml.EnterChild("FreeHand"))
    {
        m_pFreehand.reset();
        return;
    }
    if (!m_pFreehand)
    {
        m_pFreehand = std::make_unique<SNodeFreehandData>();
    }
    else if (!bApplyingUndo)
    {
        m_pFreehand->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].Clear();
        m_pFreehand->m_aLayers[SNodeFreehandData::LAYER_FEATURE_VERTICES].Clear();
        m_pFreehand->m_aBends.clear();
    }
    SNodeFreehandData& data = *m_pFreehand;

    if (xml.EnterChild("Bends"))
    {
        data.m_nCurrentBendIndex = xml.GetChildInt("m_nCurrentBendIndex", data.m_nCurrentBendIndex);
        if (xml.EnterFirstChild())
        {
            do
            {
                // The name test is needed because the current bend index is stored beside the
                // bends in the same element.
                if (xml.IsName("Bend"))
                    data.m_aBends.push_back(ReadBend(xml));
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }

    // Indexed by layer and not by file order. It separates layers the record mentions from those
    // it leaves out.
    std::array<bool, SNodeFreehandData::LAYER_COUNT> abPresent{};
    for (const SLayerName& layerName : kaLayerNames)
    {
        SRamChunk& layer = data.m_aLayers[size_t(layerName.m_eLayer)];
        if (xml.EnterChild(layerName.m_pName))
        {
            abPresent[size_t(layerName.m_eLayer)] = true;
            ReadLayer(xml, *this, layerName.m_pName, layer);
            xml.ExitChild();
        }
        else if (!bApplyingUndo)
        {
            // In a plain load, a missing layer means it was not painted. During undo the decision
            // waits until the end of this method.
            layer.Clear();
        }
    }

    if (xml.EnterChild("VertexEdits"))
    {
        const int nSkins = qMax(0, xml.GetChildInt("NumSkins", 0));
        const int nLods = qMax(0, xml.GetChildInt("NumLods", 0));
        // The product is formed in 64 bits, so two large counts cannot wrap round. With zero
        // levels each skin still costs a row, hence the minimum of 1: 70000 skins with no levels
        // count as 70000 and exceed the limit of 65536.
        if (qint64(nSkins) * qint64(qMax(nLods, 1)) > knMaxVertexEditSlots)
        {
            ReportDamaged(*this, "VertexEdits");
        }
        else
        {
            data.m_aVertexEdits.resize(size_t(nSkins));
            for (auto& aRow : data.m_aVertexEdits)
                aRow.resize(size_t(nLods));
            if (xml.EnterChild("Editors"))
            {
                if (xml.EnterFirstChild())
                {
                    do
                    {
                        if (!xml.IsName("Editor"))
                            continue;
                        const int nSkin = xml.GetChildInt("Skin", -1);
                        const int nLod = xml.GetChildInt("Lod", -1);
                        // Slots outside the stored table size are skipped, which keeps the
                        // indexing below within the rows just resized.
                        if (nSkin < 0 || nSkin >= nSkins || nLod < 0 || nLod >= nLods)
                            continue;
                        // A record that failed to read is dropped, not kept half-read.
                        auto pEdits = std::make_unique<SNodeVertexEdits>(nSkin, nLod);
                        if (!pEdits->ReadNodeEdits(xml))
                            pEdits.reset();
                        // Also runs after a failed read, when it stores null and so empties the
                        // slot.
                        data.m_aVertexEdits[size_t(nSkin)][size_t(nLod)] = std::move(pEdits);
                    } while (xml.NextSibling());
                    xml.ExitChild();
                }
                xml.ExitChild();
            }
        }
        xml.ExitChild();
    }

    if (xml.EnterChild("Clicks"))
    {
        const int nClicks = qMax(0, xml.GetChildInt("NumClicks", 0));
        std::vector<SClickSpot> aSpots;
        // The record size is found by trying the larger one first. Ten spots of 12 bytes make 160
        // characters with a capacity of 123 bytes; 123 / 28 gives 4, so the first attempt fails,
        // and 123 / 12 gives 10, so the second one fits. The order matters, because a text of
        // 28-byte records would also pass the smaller check.
        if (!ReadArray(xml, "Spots", nClicks, aSpots))
        {
            // Files of older versions kept 12 bytes per spot: position, angle and click-place value.
            struct SOldSpot
            {
                float m_fPosition;
                float m_fAngle;
                std::uint32_t m_uClickPlace;
            };
            static_assert(sizeof(SOldSpot) == knOldSpotBytes);
            std::vector<SOldSpot> aOld;
            if (ReadArray(xml, "Spots", nClicks, aOld))
            {
                // Starts from default spots, so the fields that the 12-byte form lacks have
                // defined values.
                aSpots.assign(aOld.size(), SClickSpot());
                for (size_t i = 0; i < aOld.size(); ++i)
                {
                    aSpots[i].m_fPosition = aOld[i].m_fPosition;
                    aSpots[i].m_fAngle = aOld[i].m_fAngle;
                    aSpots[i].m_uClickPlace = aOld[i].m_uClickPlace;
                }
            }
            else
            {
                ReportDamaged(*this, "Spots");
                // The move after this block runs in every case, so the present spots are put back
                // into aSpots to survive it.
                aSpots = data.m_aSpots;
            }
        }
        data.m_aSpots = std::move(aSpots);
        xml.ExitChild();
    }
    else
    {
        // Clicks are written only when there are some, so a missing element stands for an empty
        // list.
        data.m_aSpots.clear();
    }

    if (xml.EnterChild("Trim"))
    {
        data.m_fTrimDistance = xml.GetChildFloat("trim_m_fDistanceAlongSampledSpine", data.m_fTrimDistance);
        data.m_fTrimLengthScale = xml.GetChildFloat("trim_m_fLengthScale", data.m_fTrimLengthScale);
        data.m_nTrimStyle = xml.GetChildInt("trim_style", data.m_nTrimStyle);
        xml.ExitChild();
    }

    if (bApplyingUndo)
    {
        // Layers a stroke created are dropped again when the restored state never painted them.
        for (SNodeFreehandData::ELayer eLayer :
             {SNodeFreehandData::LAYER_DISPLACEMENT, SNodeFreehandData::LAYER_FEATURE_VERTICES})
        {
            if (!abPresent[eLayer] && data.m_aLayers[eLayer].m_bWasClear)
                data.m_aLayers[eLayer].Clear();
        }
        for (int nLayer = SNodeFreehandData::LAYER_RED; nLayer < SNodeFreehandData::LAYER_COUNT; ++nLayer)
        {
            if (abPresent[size_t(nLayer)] && data.m_aLayers[size_t(nLayer)].m_bWasClear)
                data.m_aLayers[size_t(nLayer)].Clear();
        }
    }
    xml.ExitChild();
}

void CNode::OnGeneratorLoaded(CGenerator* /*pGenerator*/) {}
