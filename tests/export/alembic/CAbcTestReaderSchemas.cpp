/*
 * Checks a decoded object tree against the geometry schemas' rules and throws std::runtime_error
 * at the first one broken, so nothing after a violation is looked at. CheckSchemas branches on the
 * schema name of an object, gets each required property through Need, which also tests its type,
 * and then calls itself on the children. For PolyMesh, Curves and Points it walks the samples of P
 * and derives point, corner and face counts that the other properties have to match at the same
 * sample index. An object with another schema name or none has no rules of its own, but its
 * children are still visited.
 */
#include "tests/export/alembic/CAbcTestReader.h"

#include <stdexcept>

namespace
{
// The message is built before the call even when the condition holds, so its text may use only
// values that are already known to exist. A null check therefore needs its own Expect ahead of the
// one that dereferences the pointer.
void Expect(bool bCondition, const std::string& strWhat)
{
    if (!bCondition)
        throw std::runtime_error(strWhat);
}

// Finds a required property and returns a reference into the given schema, valid as long as that
// tree lives. An empty strInterpretation demands that the metadata lookup yields an empty string
// too, so an unexpected interpretation is refused as well as a wrong one.
const SAbcReadProperty& Need(const SAbcReadProperty& schema, const std::string& strName, int nKind, int nPod,
                             int nExtent, const std::string& strInterpretation, const std::string& strObject)
{
    const SAbcReadProperty* p = schema.Find(strName);
    Expect(p != nullptr, strObject + " lacks " + strName);
    Expect(p->m_nKind == nKind && p->m_nPod == nPod && p->m_nExtent == nExtent,
           strObject + ": " + strName + " has the wrong type");
    Expect(p->GetMetadataValue("interpretation") == strInterpretation,
           strObject + ": " + strName + " has the wrong interpretation");
    return *p;
}

// Number of values a geometry parameter has at a sample: its index count when indexed.
std::size_t ParamCount(const SAbcReadProperty& param, std::size_t uSample, std::size_t uValueBytes)
{
    // An indexed parameter is a compound of .vals and .indices. The caller must pass a sample that
    // .vals has, since its sample vectors are indexed directly.
    if (param.m_nKind == 0)
    {
        const SAbcReadProperty* pIndices = param.Find(".indices");
        const SAbcReadProperty* pValues = param.Find(".vals");
        Expect(pIndices != nullptr && pValues != nullptr, param.m_strName + " lacks .vals or .indices");
        const std::vector<std::uint32_t> aIndices = pIndices->Values<std::uint32_t>(uSample);
        // Strings have no fixed byte size and are counted as decoded strings; other types are
        // counted by dividing the payload, so 24 bytes at 8 bytes a value make 3 values.
        const std::size_t uValues = pValues->m_nPod == 12 ? pValues->m_aaStrings[uSample].size()
                                                          : pValues->m_aaSamples[uSample].size() / uValueBytes;
        for (std::uint32_t u : aIndices)
            Expect(u < uValues, param.m_strName + " has an index past its values at sample " + std::to_string(uSample) +
                                    ": " + std::to_string(u) + " of " + std::to_string(uValues));
        // Repeated indices count each time: 4 values addressed by 6 indices give 6, which is the
        // number that has to fit the scope.
        return aIndices.size();
    }
    if (param.m_nPod == 12)
        return param.m_aaStrings[uSample].size();
    return param.m_aaSamples[uSample].size() / uValueBytes;
}

// Each box holds three minima followed by three maxima, and j % 3 picks the axis: float 4 is the y
// of the second point and is tested against entries 1 and 4. A sample without points passes.
void CheckBounds(const SAbcReadProperty& bounds, const SAbcReadProperty& points, const std::string& strObject)
{
    for (std::uint32_t i = 0; i < points.m_uSamples && i < bounds.m_uSamples; ++i)
    {
        const std::vector<double> adBox = bounds.Values<double>(i);
        const std::vector<float> afPoints = points.Values<float>(i);
        for (std::size_t j = 0; j < afPoints.size(); ++j)
        {
            const double d = afPoints[j];
            // The tolerance grows with the coordinate, as P is stored in floats and the box in
            // doubles: at d = 100 it is 1e-4 * 101 = 0.0101.
            Expect(d >= adBox[j % 3] - 1e-4 * (1.0 + std::abs(d)) && d <= adBox[3 + j % 3] + 1e-4 * (1.0 + std::abs(d)),
                   strObject + ": .selfBnds does not enclose P");
        }
    }
}
} // namespace

void CAbcTestReader::CheckSchemas(const SAbcReadObject& object) const
{
    const std::string strSchema = object.GetSchema();
    const std::string& strName = object.m_strFullName;
    const SAbcReadProperty* pSchema = object.GetSchemaProperties();
    // The branches below dereference pSchema without another test and rely on this one for every
    // named schema.
    if (!strSchema.empty())
        Expect(pSchema != nullptr && pSchema->m_nKind == 0, strName + " lacks its schema compound");
    if (strSchema == "Xform" && pSchema->Find(".ops") != nullptr)
    {
        // The number of ops varies by object, so the property's own extent is passed back in and
        // only kind, type and interpretation are really tested.
        const SAbcReadProperty& ops = Need(*pSchema, ".ops", 1, 1, pSchema->Find(".ops")->m_nExtent, "", strName);
        Expect(ops.m_uTimeSampling == 0, strName + ": .ops must use the identity sampling");
        int nChannels = 0;
        for (unsigned char uOp : ops.m_aaSamples.at(0))
        {
            // The upper four bits of an op byte select its channel count. Bytes 0x10 and 0x20
            // select entries 1 and 2 and add 3 + 4 = 7 channels. The range test has to come before
            // the lookup because the table ends at entry 6.
            constexpr int kaChannels[] = {3, 3, 4, 16, 1, 1, 1};
            Expect((uOp >> 4) < 7, strName + ": unknown op");
            nChannels += kaChannels[uOp >> 4];
        }
        // One .vals sample holds the channels of all ops side by side, so its extent must equal
        // the sum just taken.
        const SAbcReadProperty& vals = Need(*pSchema, ".vals", 1, 11, nChannels, "", strName);
        Expect(vals.m_uSamples == ops.m_uSamples, strName + ": .vals and .ops differ in sample count");
        Need(*pSchema, ".inherits", 1, 0, 1, "", strName);
    }
    else if (strSchema == "PolyMesh" || strSchema == "Curves" || strSchema == "Points")
    {
        const SAbcReadProperty& bounds = Need(*pSchema, ".selfBnds", 1, 11, 6, "box", strName);
        const SAbcReadProperty& points = Need(*pSchema, "P", 2, 10, 3, "point", strName);
        // Equal counts let one index i address the box and the points of the same sample.
        Expect(bounds.m_uSamples == points.m_uSamples, strName + ": .selfBnds and P differ in sample count");
        CheckBounds(bounds, points, strName);
        for (std::uint32_t i = 0; i < points.m_uSamples; ++i)
        {
            // A point is three 4-byte floats, so 36 bytes are 3 points.
            const std::size_t uPoints = points.m_aaSamples[i].size() / 12;
            std::size_t uCorners = 0;
            std::size_t uFaces = 0;
            if (strSchema == "PolyMesh")
            {
                const SAbcReadProperty& indices = Need(*pSchema, ".faceIndices", 2, 6, 1, "", strName);
                const SAbcReadProperty& counts = Need(*pSchema, ".faceCounts", 2, 6, 1, "", strName);
                Expect(indices.m_uSamples == points.m_uSamples && counts.m_uSamples == points.m_uSamples,
                       strName + ": topology and P differ in sample count");
                const std::vector<std::int32_t> anIndices = indices.Values<std::int32_t>(i);
                // The sum is 64 bits wide so that large 32-bit counts cannot overflow it.
                std::int64_t nSum = 0;
                for (std::int32_t n : counts.Values<std::int32_t>(i))
                    nSum += n;
                // Counts {3, 4} need exactly 7 indices.
                Expect(nSum == std::int64_t(anIndices.size()), strName + ": face counts do not sum to the indices");
                for (std::int32_t n : anIndices)
                    Expect(n >= 0 && std::size_t(n) < uPoints, strName + ": a face index past P");
                uCorners = anIndices.size();
                uFaces = counts.Values<std::int32_t>(i).size();
            }
            else if (strSchema == "Curves")
            {
                const SAbcReadProperty& counts = Need(*pSchema, "nVertices", 2, 6, 1, "", strName);
                // Called only for its checks; the value itself is not examined.
                Need(*pSchema, "curveBasisAndType", 1, 1, 4, "", strName);
                std::int64_t nSum = 0;
                for (std::int32_t n : counts.Values<std::int32_t>(i))
                    nSum += n;
                // Each curve takes the next run of points from P, so counts {3, 2} need 5 points.
                // The number of curves then serves as the face count for "uni" parameters.
                Expect(nSum == std::int64_t(uPoints), strName + ": curve point counts do not sum to P");
                uFaces = counts.Values<std::int32_t>(i).size();
            }
            else
            {
                const SAbcReadProperty& ids = Need(*pSchema, ".pointIds", 2, 7, 1, "", strName);
                // Ids are 8 bytes each and may have fewer samples than P, in which case the last
                // one is held: with one id sample, P sample 3 uses min(3, 0) = 0. An empty id
                // sample is accepted.
                Expect(ids.m_aaSamples[std::min<std::size_t>(i, ids.m_uSamples - 1)].size() / 8 == uPoints ||
                           ids.m_aaSamples[std::min<std::size_t>(i, ids.m_uSamples - 1)].empty(),
                       strName + ": point ids do not match P");
            }
            // Geometry parameters sampled as often as P must fit their scope.
            std::vector<const SAbcReadProperty*> apParams;
            // These parameters are optional, so a name that is not found is passed over without an
            // error.
            for (const char* pName : {"uv", "N", "width", ".widths", ".velocities"})
                if (const SAbcReadProperty* p = pSchema->Find(pName))
                    apParams.push_back(p);
            if (const SAbcReadProperty* pArb = pSchema->Find(".arbGeomParams"))
                for (const SAbcReadProperty& param : pArb->m_aChildren)
                    apParams.push_back(&param);
            for (const SAbcReadProperty* pParam : apParams)
            {
                const SAbcReadProperty* pValues = pParam->m_nKind == 0 ? pParam->Find(".vals") : pParam;
                Expect(pValues != nullptr, strName + ": " + pParam->m_strName + " lacks values");
                // A parameter with one sample beside four of P is checked at sample 0 and skipped
                // for the other three.
                if (pValues->m_uSamples <= i)
                    continue;
                // Bytes of one whole value, type size times extent: pod 10 with extent 2 gives 4 *
                // 2 = 8. Strings get 1, which ParamCount does not use.
                const std::size_t uValueBytes =
                    pValues->m_nPod == 12 ? 1 : std::size_t(pValues->m_nExtent) * (pValues->m_nPod == 11 ? 8
                                                                                 : pValues->m_nPod == 10 ? 4
                                                                                 : pValues->m_nPod == 3  ? 2
                                                                                 : pValues->m_nPod == 7  ? 8
                                                                                 : pValues->m_nPod <= 2  ? 1
                                                                                                         : 4);
                const std::size_t uCount = ParamCount(*pParam, i, uValueBytes);
                const std::string strScope =
                    pParam->m_strName == ".velocities" ? "vtx" : pParam->GetMetadataValue("geoScope");
                // Two triangles sharing an edge have 4 points, 6 corners and 2 faces: "vtx" needs
                // 4 values, "fvr" 6, "uni" 2, and "var" on a mesh either 6 or 4. On curves and
                // points "var" means one value per point. Other scopes are not checked.
                if (strScope == "vtx" || (strScope == "var" && strSchema != "PolyMesh"))
                    Expect(uCount == uPoints, strName + ": " + pParam->m_strName + " does not match the points (" +
                                                  std::to_string(uCount) + " for " + std::to_string(uPoints) + ")");
                else if (strScope == "fvr" || (strScope == "var" && strSchema == "PolyMesh"))
                    Expect(uCount == uCorners || (strScope == "var" && uCount == uPoints),
                           strName + ": " + pParam->m_strName + " does not match the corners");
                else if (strScope == "uni")
                    Expect(uCount == uFaces, strName + ": " + pParam->m_strName + " does not match the faces");
            }
        }
    }
    else if (strSchema == "FaceSet")
    {
        // Only presence and type are tested here; the listed faces are not compared with the mesh
        // above, which this call does not know.
        Need(*pSchema, ".selfBnds", 1, 11, 6, "box", strName);
        Need(*pSchema, ".faces", 2, 6, 1, "", strName);
    }
    for (const SAbcReadObject& child : object.m_aChildren)
        CheckSchemas(child);
}
