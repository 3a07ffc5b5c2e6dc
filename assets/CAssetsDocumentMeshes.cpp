/*
 * Saves and loads the mesh, roughness and mask assets as elements of an XML document, with bulk
 * arrays kept as binary children. The Write methods open an element, fill it and close it again,
 * while the Read methods expect the cursor to stand on the asset's element already. A read takes
 * name and ID first, adds the asset, on import maps the file's ID to the one the asset got, and
 * then fills the fields and loads the samples or geometry. Mesh array counts are checked against
 * the stored bytes before they size anything, and damaged mesh data is reported while the load
 * goes on.
 */
#include "assets/CAssets.h"

#include "assets/CAssetsXmlReadState.h"
#include "assets/SAssetImportMaps.h"
#include "assets/SMeshLod.h"
#include "assets/SSaveOptions.h"
#include "framework/ZelMasterXMLInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Size of a cutout layer after a read: shorter stored data is padded with zeros up to it, longer
// data is cut down to it.
constexpr std::size_t knCutoutLayerBytes = 65536;

// Writer and reader both build their numbered element names here, so IndexedName("Lod_", 1) gives
// "Lod_1" on either side. A change to the form must suit both.
std::string IndexedName(const char* pPrefix, int nIndex)
{
    return std::string(pPrefix) + std::to_string(nIndex);
}

// Stores the elements as their raw bytes in memory, so the layout of T is part of the file format:
// reordering the members of a stored record changes what existing documents read back as. The
// number of elements is not stored here; the reader takes it from an attribute or from the size of
// the current grid.
template <typename T>
void WriteArray(ZelMasterXMLInterface& xml, const char* pName, const std::vector<T>& vValues)
{
    xml.SetChildBinary(pName, vValues.data(), vValues.size() * sizeof(T));
}

// Fills vValues with nCount entries from the child; false, and vValues untouched, when the child
// cannot hold them.
template <typename T>
bool ReadArray(const ZelMasterXMLInterface& xml, const char* pName, int nCount, std::vector<T>& vValues)
{
    // The count comes from the document, so it is checked against the child before it sizes the
    // vector; otherwise a damaged count could ask for a huge allocation. Reading into a separate
    // vector then keeps vValues whole if decoding fails after the check.
    if (!CAssets::SXmlReadState::BinaryChildHolds(xml, pName, nCount, sizeof(T)))
        return false;
    std::vector<T> vRead(static_cast<std::size_t>(nCount));
    if (nCount > 0 && !xml.GetChildBinary(pName, vRead.data(), vRead.size() * sizeof(T)))
        return false;
    vValues = std::move(vRead);
    return true;
}

// The decoded length of a Base64 text.
std::size_t Base64Length(const std::string& strText)
{
    std::size_t nLength = strText.size();
    while (nLength > 0 && (strText[nLength - 1] == '=' || strText[nLength - 1] == '\n' || strText[nLength - 1] == ' '))
        --nLength;
    // Four characters carry three bytes, and a partial group of n characters carries n - 1. "QUI="
    // is trimmed to 3 characters, giving 0 * 3 + 2 = 2 bytes.
    return nLength / 4 * 3 + (nLength % 4 == 0 ? 0 : nLength % 4 - 1);
}

// Derives both boxes from the vertex positions, with the lows in entries 0 to 2 and the highs in 3
// to 5. With no vertices the boxes stay at the EmptyExtents preset.
void ComputeExtents(CAssets::SMeshLod& lod)
{
    lod.Extents = CAssets::SMeshLod::EmptyExtents();
    for (const SMeshLodVertex& v : lod.Vertices)
    {
        const float afPosition[3] = {v.Position.x, v.Position.y, v.Position.z};
        for (int a = 0; a < 3; ++a)
        {
            lod.Extents[a] = std::min(lod.Extents[a], afPosition[a]);
            lod.Extents[a + 3] = std::max(lod.Extents[a + 3], afPosition[a]);
        }
    }
    lod.OrigExtents = lod.Extents;
}

// A stored box replaces the computed one only when it is a real box.
void ReadBox(const ZelMasterXMLInterface& xml, const char* pName, std::array<float, 6>& afBox)
{
    const std::array<float, 6> afPreset = CAssets::SMeshLod::EmptyExtents();
    std::array<float, 6> afRead = afPreset;
    if (!xml.GetChildBinary(pName, afRead.data(), sizeof(afRead)))
        return;
    // The preset doubles as a marker for entries that were not filled: a box with even one entry
    // still equal to its preset is refused as a whole.
    for (int i = 0; i < 6; ++i)
        if (afRead[i] == afPreset[i])
            return;
    // The comparison is written negated so that a NaN on either side, which compares false, also
    // rejects the box.
    for (int a = 0; a < 3; ++a)
        if (!(afRead[a] <= afRead[a + 3]))
            return;
    afBox = afRead;
}

// Writes one level's geometry inside the element that is open, in the form ReadLodGeometry knows
// as 7. A level without vertices, or with neither triangle nor quad indices, gets no element at
// all, so the reader finds nothing to enter for it.
void WriteEmbeddedLod(ZelMasterXMLInterface& xml, const CAssets::SMeshLod& lod)
{
    if (lod.Vertices.empty() || (lod.Indices.empty() && lod.QuadIndices.empty()))
        return;
    if (!xml.BeginChild("EmbeddedData_v7"))
        return;
    const std::size_t nVertices = lod.Vertices.size();
    xml.SetAttributeInt("NumVertices", int(nVertices));
    xml.SetAttributeInt("NumIndices", int(lod.Indices.size()));
    xml.SetAttributeInt("NumQuadIndices", int(lod.QuadIndices.size()));
    xml.SetAttributeInt("NumAnchors", int(lod.Anchors.size()));
    xml.SetAttributeInt("NumLayers", int(lod.Layers.size()));
    WriteArray(xml, "Vertices", lod.Vertices);
    WriteArray(xml, "Indices", lod.Indices);
    WriteArray(xml, "QuadIndices", lod.QuadIndices);
    xml.SetChildBinary("Extents", lod.Extents.data(), sizeof(lod.Extents));
    xml.SetChildBinary("OrigExtents", lod.OrigExtents.data(), sizeof(lod.OrigExtents));
    xml.SetChildFloat("OrigScale", lod.OrigScale);
    if (!lod.Anchors.empty())
        WriteArray(xml, "Anchors", lod.Anchors);
    for (std::size_t i = 0; i < lod.Layers.size(); ++i)
    {
        // A layer holds one value per vertex, whatever its vector says.
        std::vector<float> vLayer = lod.Layers[i];
        // The reader asks for NumVertices floats per layer and rejects the whole geometry if one
        // falls short. With 100 vertices, a layer of 90 values gets ten zeros and one of 110 loses
        // its last ten.
        vLayer.resize(nVertices, 0.0f);
        WriteArray(xml, IndexedName("Layer", int(i)).c_str(), vLayer);
    }
    xml.ExitChild();
}

// Packs four flags into each letter from 'A' to 'P', the first flag in the lowest bit. True,
// false, true, true gives 1 + 4 + 8 = 13, the letter 'N'. The length is rounded up, so a last
// group of fewer than four flags still gets its letter, with the unused bits zero.
std::string MaskText(const std::vector<bool>& vMask)
{
    std::string strText((vMask.size() + 3) / 4, 'A');
    for (std::size_t i = 0; i < vMask.size(); ++i)
        if (vMask[i])
            strText[i / 4] = char(strText[i / 4] + (1 << (i % 4)));
    return strText;
}

// Fills the element the caller has opened with one level's cutout. Each counted array uses one
// name twice, as the attribute with its count and as the child with its data, and ReadCutoutLod
// relies on that pairing. Mask and colours shrink to a flag or a single colour when they are
// uniform.
void WriteCutoutLod(ZelMasterXMLInterface& xml, const CAssets::SMeshLod& lod)
{
    xml.SetAttributeBool("TwoSided", lod.TwoSided);
    xml.SetAttributeBool("ImproveFolding", lod.ImproveFolding);
    xml.SetAttributeFloat("Tessellation", lod.Tessellation);
    xml.SetAttributeFloat("EdgeTessellation", lod.EdgeTessellation);
    xml.SetAttributeInt("CutoutStyle", lod.CutoutStyle);
    xml.SetAttributeFloat("SnapTolerance", lod.SnapTolerance);
    xml.SetAttributeFloat("PivotX", lod.PivotX);
    xml.SetAttributeFloat("PivotY", lod.PivotY);
    xml.SetAttributeInt("Points", int(lod.Points.size()));
    WriteArray(xml, "Points", lod.Points);
    xml.SetAttributeFloat("Angle", lod.Angle);
    xml.SetAttributeInt("Anchors", int(lod.CutoutAnchors.size()));
    if (!lod.CutoutAnchors.empty())
        WriteArray(xml, "Anchors", lod.CutoutAnchors);
    xml.SetAttributeInt("AnchorIds", int(lod.AnchorIds.size()));
    if (!lod.AnchorIds.empty())
        WriteArray(xml, "AnchorIds", lod.AnchorIds);
    xml.SetAttributeInt("AnchorSides", int(lod.AnchorSides.size()));
    if (!lod.AnchorSides.empty())
        WriteArray(xml, "AnchorSides", lod.AnchorSides);
    xml.SetChildBinary("Straighten", lod.Straighten.data(), sizeof(lod.Straighten));

    // The mask is solid when no false entry is found, so an empty mask counts as solid too and no
    // text is written for it.
    const bool bSolidMask = std::find(lod.Mask.begin(), lod.Mask.end(), false) == lod.Mask.end();
    xml.SetAttributeBool("SolidMask", bSolidMask);
    if (!bSolidMask)
        xml.SetChildString("Mask", MaskText(lod.Mask));

    const bool bSolidColor =
        lod.Color.empty() || std::all_of(lod.Color.begin(), lod.Color.end(),
                                         [&](std::uint32_t nColor) { return nColor == lod.Color.front(); });
    xml.SetAttributeBool("SolidColor", bSolidColor);
    if (bSolidColor)
    {
        // Red sits in the lowest byte, then green, then blue. The top byte is not stored in this
        // form and comes back as 0xFF. An empty grid is written as white.
        const std::uint32_t nColor = lod.Color.empty() ? 0xFFFFFFFFu : lod.Color.front();
        xml.SetAttributeFloat("SolidColorR", float(nColor & 0xFFu) / 255.0f);
        xml.SetAttributeFloat("SolidColorG", float((nColor >> 8) & 0xFFu) / 255.0f);
        xml.SetAttributeFloat("SolidColorB", float((nColor >> 16) & 0xFFu) / 255.0f);
    }
    else
    {
        WriteArray(xml, "Color", lod.Color);
    }
    xml.SetAttributeInt("Layers", int(lod.CutoutLayers.size()));
    for (std::size_t i = 0; i < lod.CutoutLayers.size(); ++i)
        WriteArray(xml, IndexedName("Layer", int(i)).c_str(), lod.CutoutLayers[i]);
}

// One level's cutout from the element under the cursor; absent values keep the current ones.
void ReadCutoutLod(const ZelMasterXMLInterface& xml, CAssets::SMeshLod& lod, const std::string& strMesh)
{
    lod.TwoSided = xml.GetAttributeBool("TwoSided", lod.TwoSided);
    lod.Tessellation = xml.GetAttributeFloat("Tessellation", lod.Tessellation);
    lod.EdgeTessellation = xml.GetAttributeFloat("EdgeTessellation", lod.EdgeTessellation);
    lod.CutoutStyle = xml.GetAttributeInt("CutoutStyle", lod.CutoutStyle);
    lod.PivotX = xml.GetAttributeFloat("PivotX", lod.PivotX);
    lod.PivotY = xml.GetAttributeFloat("PivotY", lod.PivotY);
    lod.Angle = xml.GetAttributeFloat("Angle", lod.Angle);
    // A NaN angle would spread through any calculation made with it, so it is replaced by zero
    // here.
    if (std::isnan(lod.Angle))
        lod.Angle = 0.0f;
    lod.ImproveFolding = xml.GetAttributeBool("ImproveFolding", lod.ImproveFolding);
    lod.SnapTolerance = xml.GetAttributeFloat("SnapTolerance", lod.SnapTolerance);

    // A missing or zero count leaves the current array alone. A count the data cannot meet also
    // leaves it alone, since ReadArray changes nothing on failure, but that case is reported
    // against the mesh.
    const auto ReadCounted = [&](const char* pName, auto& vValues) {
        const int nCount = xml.GetAttributeInt(pName, 0);
        if (nCount == 0)
            return;
        if (!ReadArray(xml, pName, nCount, vValues))
            CAssets::SXmlReadState::ReportDamaged("Mesh", strMesh,
                                                  std::string("the cutout's \"") + pName + "\" count exceeds its data");
    };
    ReadCounted("Points", lod.Points);
    ReadCounted("Anchors", lod.CutoutAnchors);
    ReadCounted("AnchorIds", lod.AnchorIds);
    ReadCounted("AnchorSides", lod.AnchorSides);

    // Read into a local array first, so a missing or short child cannot leave the current values
    // half overwritten.
    std::array<float, 10> afStraighten;
    if (xml.GetChildBinary("Straighten", afStraighten.data(), sizeof(afStraighten)))
        lod.Straighten = afStraighten;

    const std::size_t nBits = lod.Mask.size();
    const std::string strMask = xml.GetAttributeBool("SolidMask", true) ? std::string() : xml.GetChildString("Mask", "");
    if (strMask.empty())
    {
        // A solid mask keeps its current size and only sets the flags, so the mask must have been
        // sized before this call. Stored text, in contrast, sets the size itself.
        lod.Mask.assign(nBits, true);
    }
    else
    {
        // The size comes back in whole groups of four: a mask of 5 flags was written as two
        // letters and returns as 8 flags, the last three of them false.
        lod.Mask.assign(strMask.size() * 4, false);
        for (std::size_t i = 0; i < strMask.size(); ++i)
        {
            // Undoes MaskText: 'N' - 'A' is 13, binary 1101, which gives true, false, true, true
            // from the lowest bit up. Masking with 0xF keeps the value within four bits for
            // characters outside 'A' to 'P' as well.
            const unsigned uValue = unsigned(strMask[i] - 'A') & 0xFu;
            for (unsigned b = 0; b < 4; ++b)
                lod.Mask[4 * i + b] = ((uValue >> b) & 1u) != 0;
        }
    }

    if (xml.GetAttributeBool("SolidColor", true))
    {
        const auto Byte = [&](const char* pName) {
            // Adding 0.5 before the cut to an integer rounds to the nearest byte, so a colour
            // survives saving and loading: 128 is stored as about 0.50196 and returns as 128.5,
            // cut to 128. A missing component counts as 1.0, which gives 255.
            return std::uint32_t(xml.GetAttributeFloat(pName, 1.0f) * 255.0f + 0.5f) & 0xFFu;
        };
        const std::uint32_t nColor = Byte("SolidColorR") | (Byte("SolidColorG") << 8) | (Byte("SolidColorB") << 16) |
                                     0xFF000000u;
        std::fill(lod.Color.begin(), lod.Color.end(), nColor);
    }
    else if (!lod.Color.empty())
    {
        // No count is stored for the colours. The current grid says how many are wanted, and they
        // replace it only after the full read has succeeded.
        std::vector<std::uint32_t> vColor(lod.Color.size());
        if (xml.GetChildBinary("Color", vColor.data(), vColor.size() * sizeof(std::uint32_t)))
            lod.Color = std::move(vColor);
        else
            CAssets::SXmlReadState::ReportDamaged("Mesh", strMesh, "the cutout's colours are shorter than its grid");
    }

    // Every layer must have its element: the count alone may not size anything.
    const int nLayers = xml.GetAttributeInt("Layers", 0);
    std::vector<std::vector<std::uint8_t>> vLayers;
    // A negative count skips the loop and is reported below. Unlike the other values, a missing
    // count is taken as zero and leaves the level with no layers.
    bool bLayersValid = nLayers >= 0;
    for (int i = 0; bLayersValid && i < nLayers; ++i)
    {
        const std::string strName = IndexedName("Layer", i);
        // This text cannot occur in Base64, so it tells a missing layer element from one that is
        // present but empty. An empty one is accepted as a layer of zeros.
        const std::string strMissing = "\x01";
        const std::string strText = xml.GetChildString(strName, strMissing);
        if (strText == strMissing)
        {
            bLayersValid = false;
            break;
        }
        // The buffer holds the larger of the decoded text and the fixed layer size, so the read
        // cannot run past its end. The zeros it starts with fill a short layer, and the resize
        // below cuts a long one.
        std::vector<std::uint8_t> vLayer(std::max(Base64Length(strText), knCutoutLayerBytes), 0);
        const std::size_t nStored = Base64Length(strText);
        if (nStored > 0 && !xml.GetChildBinary(strName, vLayer.data(), nStored))
        {
            bLayersValid = false;
            break;
        }
        vLayer.resize(knCutoutLayerBytes);
        vLayers.push_back(std::move(vLayer));
    }
    // Layers are taken all or none: one that is missing or cannot be decoded keeps the previous
    // set, even if those before it were read.
    if (bLayersValid)
        lod.CutoutLayers = std::move(vLayers);
    else
        CAssets::SXmlReadState::ReportDamaged("Mesh", strMesh, "the cutout's layer count exceeds its layers");
}

// The older vertex records hold the leading nFloats floats of today's record.
bool ReadLegacyVertices(const ZelMasterXMLInterface& xml, int nVertices, std::size_t nFloats, CAssets::SMeshLod& lod)
{
    if (!CAssets::SXmlReadState::BinaryChildHolds(xml, "Vertices", nVertices, nFloats * sizeof(float)))
        return false;
    std::vector<float> vFloats(std::size_t(nVertices) * nFloats);
    if (!xml.GetChildBinary("Vertices", vFloats.data(), vFloats.size() * sizeof(float)))
        return false;
    // The vertices start as default records, and only their leading floats are overwritten, so the
    // fields an older record lacks keep their defaults.
    lod.Vertices.assign(std::size_t(nVertices), SMeshLodVertex());
    // With 14 floats per record, vertex 2 is copied from float 28 onwards. The copy is valid only
    // while the leading floats of SMeshLodVertex keep their order and the record is at least as
    // large as the longest older one, 19 floats.
    for (std::size_t i = 0; i < lod.Vertices.size(); ++i)
        std::memcpy(static_cast<void*>(&lod.Vertices[i]), &vFloats[i * nFloats], nFloats * sizeof(float));
    return true;
}

// One level's geometry from the element under the cursor (the current form or the two older
// ones). The level's arrays are empty on entry; false leaves them empty.
bool ReadLodGeometry(const ZelMasterXMLInterface& xml, int nForm, CAssets::SMeshLod& lod, const std::string& strMesh)
{
    const int nVertices = xml.GetAttributeInt("NumVertices", 0);
    const int nIndices = xml.GetAttributeInt("NumIndices", 0);
    bool bValid = true;
    if (nForm == 7)
    {
        const int nQuads = xml.GetAttributeInt("NumQuadIndices", 0);
        const int nAnchors = xml.GetAttributeInt("NumAnchors", 0);
        const int nLayers = xml.GetAttributeInt("NumLayers", 0);
        if (nVertices > 0 && nIndices > 0)
        {
            // The chain stops at the first array that fails, so the indices are not read once the
            // vertices have turned out damaged.
            bValid = ReadArray(xml, "Vertices", nVertices, lod.Vertices) &&
                     ReadArray(xml, "Indices", nIndices, lod.Indices);
            if (bValid && nAnchors > 0)
                bValid = ReadArray(xml, "Anchors", nAnchors, lod.Anchors);
            if (bValid && nLayers > 0)
            {
                // Checked layer by layer, so a huge count stops at the first layer that is missing.
                std::vector<std::vector<float>> vLayers;
                for (int i = 0; bValid && i < nLayers; ++i)
                {
                    std::vector<float> vLayer;
                    bValid = ReadArray(xml, IndexedName("Layer", i).c_str(), nVertices, vLayer);
                    vLayers.push_back(std::move(vLayer));
                }
                if (bValid)
                    lod.Layers = std::move(vLayers);
            }
        }
        if (bValid && nQuads > 0)
            bValid = ReadArray(xml, "QuadIndices", nQuads, lod.QuadIndices);
        // The tests for counts above zero quietly pass over negative ones, so these are caught
        // here and make the geometry damaged.
        bValid = bValid && nVertices >= 0 && nIndices >= 0 && nQuads >= 0 && nAnchors >= 0 && nLayers >= 0;
    }
    else if (nVertices > 0 && nIndices > 0)
    {
        bValid = ReadLegacyVertices(xml, nVertices, nForm == 6 ? 19 : 14, lod) &&
                 ReadArray(xml, "Indices", nIndices, lod.Indices);
    }
    if (!bValid)
    {
        CAssets::SXmlReadState::ReportDamaged("Mesh", strMesh, "its geometry counts exceed the stored data");
        lod.Vertices.clear();
        lod.Indices.clear();
        lod.QuadIndices.clear();
        return false;
    }

    // The computed boxes come first as a fallback: ReadBox replaces one only if the document holds
    // a usable box. Swapping the order would overwrite the stored boxes.
    ComputeExtents(lod);
    ReadBox(xml, "Extents", lod.Extents);
    ReadBox(xml, "OrigExtents", lod.OrigExtents);
    lod.OrigScale = xml.GetChildFloat("OrigScale", 1.0f);
    // Reaching this point without damage is not enough: the level counts as complete only if it
    // had both vertices and triangle indices.
    return nVertices > 0 && nIndices > 0;
}

// Enters the first geometry element present and reads it; false when there is none.
bool ReadEmbeddedLod(ZelMasterXMLInterface& xml, CAssets::SMeshLod& lod, const std::string& strMesh, bool& bComplete)
{
    // Tried from the newest form to the oldest, so an element of a newer form wins where several
    // are present. The number selects the branch and the vertex record size in ReadLodGeometry.
    static constexpr std::pair<const char*, int> kaForms[] = {
        {"EmbeddedData_v7", 7}, {"EmbeddedData_v6", 6}, {"EmbeddedData", 5}};
    for (const auto& [pName, nForm] : kaForms)
    {
        if (!xml.EnterChild(pName))
            continue;
        // The return value says only that an element was found; whether its geometry was usable
        // goes out through bComplete. The cursor is moved back in either case, so the caller can
        // go on reading from the same parent.
        bComplete = ReadLodGeometry(xml, nForm, lod, strMesh);
        xml.ExitChild();
        return true;
    }
    bComplete = false;
    return false;
}
} // namespace

// The first level's file name and geometry go directly into the Mesh element, and the next two
// levels go into Lod_1 and Lod_2. Levels beyond the third are not written. A mesh without levels
// writes nothing, since the first level's file name is needed.
void CAssets::WriteMeshXml(const SMesh& mesh, ZelMasterXMLInterface& xml, const SSaveOptions& options,
                           SCopyMap& mCopies)
{
    if (mesh.m_vLods.empty() || !xml.BeginChild("Mesh"))
        return;
    // An engine export embeds the geometry even if the mesh itself is not marked so, and the
    // Embedded value written below follows this flag and not the mesh's. Mesh files are copied
    // only when the geometry is not embedded.
    const bool bEmbedded = mesh.Embedded || options.m_bEngineExport;
    const bool bCopy = options.m_bCopyAssets && !mesh.Embedded && !options.m_bEngineExport;
    xml.SetAttributeInt("ID", mesh.ID);
    xml.SetAttributeString("Name", mesh.Name);
    xml.SetChildString("Filename",
                       ExportAssetPath(mesh.m_vLods[0].Filename, bCopy, mCopies, options, EAssetFileKind::Mesh));
    xml.SetChildBool("FixWinding", mesh.FixWinding);
    xml.SetChildBool("FlipNormals", mesh.FlipNormals);
    xml.SetChildBool("Embedded", bEmbedded);
    xml.SetChildFloat("CollisionScale", mesh.CollisionScale);
    xml.SetChildFloat("Weight", mesh.Weight);
    xml.SetChildFloat("WindX", mesh.WindX);
    xml.SetChildFloat("WindY", mesh.WindY);
    xml.SetChildFloat("WindZ", mesh.WindZ);
    xml.SetChildInt("Flip", mesh.Flip);
    xml.SetChildInt("Orient", mesh.Orient);
    xml.SetChildInt("SpineStyle", mesh.SpineStyle);
    xml.SetChildInt("PivotStyle", mesh.PivotStyle);
    xml.SetChildBool("RippleDirectionIsNormal", mesh.RippleDirectionIsNormal);
    xml.SetChildFloat("RippleDirX", mesh.RippleDirX);
    xml.SetChildFloat("RippleDirY", mesh.RippleDirY);
    xml.SetChildFloat("RippleDirZ", mesh.RippleDirZ);
    xml.SetChildBool("Unitized", mesh.Unitized);
    xml.SetChildBool("Collection", mesh.Collection);
    xml.SetChildInt("MoreLodsMeshID", mesh.MoreLodsMeshID);
    xml.SetChildFloat("Scale", mesh.Scale);
    if (bEmbedded)
        WriteEmbeddedLod(xml, mesh.m_vLods[0]);
    for (int j = 1; j < 3 && j < int(mesh.m_vLods.size()); ++j)
    {
        if (!xml.BeginChild(IndexedName("Lod_", j)))
            continue;
        xml.SetChildString("Filename",
                           ExportAssetPath(mesh.m_vLods[j].Filename, bCopy, mCopies, options, EAssetFileKind::Mesh));
        if (bEmbedded)
            WriteEmbeddedLod(xml, mesh.m_vLods[j]);
        xml.ExitChild();
    }
    // The first level alone decides whether a Cutout element is written; the flags of the other
    // levels are not consulted.
    if (mesh.m_vLods[0].m_bCutout && xml.BeginChild("Cutout"))
    {
        xml.SetAttributeInt("MaterialID", mesh.MaterialID);
        for (int j = 0; j < 3 && j < int(mesh.m_vLods.size()); ++j)
        {
            if (!xml.BeginChild(IndexedName("LOD", j)))
                continue;
            WriteCutoutLod(xml, mesh.m_vLods[j]);
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    xml.ExitChild();
}

// Reads one mesh with up to three levels. For each level the path and any embedded geometry are in
// place before LoadMesh runs, and cutout settings are applied after the levels have been handled.
void CAssets::ReadMeshXml(ZelMasterXMLInterface& xml, SXmlReadState& state)
{
    const std::string strName = xml.GetAttributeString("Name", kUnknownAssetName);
    const int nFileId = xml.GetAttributeInt("ID", -1);
    // The unknown name serves as the default, so a missing name attribute and that very name are
    // both refused. ID 0 is accepted here, whereas ReadMaskXml starts at 1.
    if (strName == kUnknownAssetName || nFileId < 0)
        return;
    const unsigned nIndex = AddMesh(strName, state.IsImport() ? -1 : nFileId);
    SMesh& mesh = m_vMeshes[nIndex];
    state.m_setMeshes.insert(mesh.ID);
    // On import the mesh was added with -1 in place of the file's ID, so its own ID may differ.
    // With a file ID of 7 and a mesh that got 12, the map holds 7 to 12 for references made by
    // file ID.
    if (state.IsImport())
        state.m_pMaps->m_mMeshes[nFileId] = mesh.ID;
    // The loops below index levels 1 and 2, and the cutout part indexes all three, even where the
    // document has no element for them.
    mesh.m_vLods.resize(3);

    const std::string strFile = xml.GetChildString("Filename", "");
    mesh.FixWinding = xml.GetChildBool("FixWinding", true);
    mesh.FlipNormals = xml.GetChildBool("FlipNormals", false);
    mesh.Embedded = xml.GetChildBool("Embedded", false);
    mesh.CollisionScale = xml.GetChildFloat("CollisionScale", 1.0f);
    mesh.Weight = xml.GetChildFloat("Weight", 1.0f);
    mesh.WindX = xml.GetChildFloat("WindX", 0.0f);
    mesh.WindY = xml.GetChildFloat("WindY", 1.0f);
    mesh.WindZ = xml.GetChildFloat("WindZ", 0.0f);
    mesh.Flip = xml.GetChildInt("Flip", 0);
    mesh.Orient = xml.GetChildInt("Orient", 6);
    mesh.SpineStyle = xml.GetChildInt("SpineStyle", 0);
    mesh.PivotStyle = xml.GetChildInt("PivotStyle", 0);
    mesh.RippleDirectionIsNormal = xml.GetChildBool("RippleDirectionIsNormal", true);
    mesh.RippleDirX = xml.GetChildFloat("RippleDirX", 0.0f);
    mesh.RippleDirY = xml.GetChildFloat("RippleDirY", 0.0f);
    mesh.RippleDirZ = xml.GetChildFloat("RippleDirZ", 1.0f);
    mesh.Unitized = xml.GetChildBool("Unitized", false);
    mesh.Collection = xml.GetChildBool("Collection", false);
    mesh.MoreLodsMeshID = xml.GetChildInt("MoreLodsMeshID", -1);
    mesh.Scale = xml.GetChildFloat("Scale", 1.0f);

    SMeshLod& lod0 = mesh.m_vLods[0];
    lod0.Filename = ImportAssetPath(strFile);
    // The mesh may hold geometry from before this read. Emptying the arrays ensures that LoadMesh
    // meets only what this document embeds, or nothing.
    lod0.Vertices.clear();
    lod0.Indices.clear();
    lod0.QuadIndices.clear();
    if (mesh.Embedded)
    {
        bool bComplete = false;
        ReadEmbeddedLod(xml, lod0, mesh.Name, bComplete);
    }
    LoadMesh(mesh, 0);

    for (int j = 1; j < 3; ++j)
    {
        if (!xml.EnterChild(IndexedName("Lod_", j)))
            continue;
        SMeshLod& lod = mesh.m_vLods[j];
        lod.Filename = ImportAssetPath(xml.GetChildString("Filename", ""));
        lod.Vertices.clear();
        lod.Indices.clear();
        lod.QuadIndices.clear();
        if (mesh.Embedded)
        {
            bool bComplete = false;
            // An incomplete level may still hold quad indices that were read without any vertices,
            // so all three arrays are emptied before LoadMesh sees the level.
            if (ReadEmbeddedLod(xml, lod, mesh.Name, bComplete) && !bComplete)
            {
                lod.Vertices.clear();
                lod.Indices.clear();
                lod.QuadIndices.clear();
            }
        }
        xml.ExitChild();
        LoadMesh(mesh, j);
    }

    if (xml.EnterChild("Cutout"))
    {
        // ReadCutoutLod keeps the current value for most settings the document lacks, so the reset
        // has to come before the levels are read, or older settings would show through.
        ResetMeshCutouts(mesh);
        mesh.MaterialID = xml.GetAttributeInt("MaterialID", mesh.MaterialID);
        for (int j = 0; j < 3; ++j)
        {
            if (xml.EnterChild(IndexedName("LOD", j)))
            {
                ReadCutoutLod(xml, mesh.m_vLods[j], mesh.Name);
                xml.ExitChild();
            }
            else
            {
                // A level without its own element takes its settings from the Cutout element
                // itself. The cursor has not moved here, so there is no matching ExitChild.
                ReadCutoutLod(xml, mesh.m_vLods[j], mesh.Name);
            }
        }
        xml.ExitChild();
    }
}

void CAssets::WriteRoughnessXml(const SRoughness& roughness, ZelMasterXMLInterface& xml, const SSaveOptions& options,
                                SCopyMap& mCopies)
{
    if (!xml.BeginChild("Roughness"))
        return;
    xml.SetAttributeInt("ID", roughness.ID);
    xml.SetAttributeString("Name", roughness.Name);
    // The samples are not stored, only the path and the settings that ReadRoughnessXml needs to
    // build them again. The image is therefore copied on an engine export too, unlike a mesh file,
    // whose geometry is embedded then.
    xml.SetChildString("Filename", ExportAssetPath(roughness.Filename,
                                                   options.m_bCopyAssets || options.m_bEngineExport, mCopies, options,
                                                   EAssetFileKind::Image));
    xml.SetChildInt("Channel", roughness.Channel);
    xml.SetChildFloat("Smooth", roughness.Smooth);
    xml.SetChildFloat("Brightness", roughness.Brightness);
    xml.SetChildFloat("Contrast", roughness.Contrast);
    xml.SetChildBool("Normalize", roughness.Normalize);
    xml.ExitChild();
}

void CAssets::ReadRoughnessXml(ZelMasterXMLInterface& xml, SXmlReadState& state)
{
    const std::string strName = xml.GetAttributeString("Name", kUnknownAssetName);
    const int nFileId = xml.GetAttributeInt("ID", -1);
    if (strName == kUnknownAssetName || nFileId < 0)
        return;
    const unsigned nIndex = AddRoughness(strName, state.IsImport() ? -1 : nFileId);
    SRoughness& roughness = m_vRoughness[nIndex];
    // Recorded before the comparison below can return early, so an asset whose values have not
    // changed still counts as read and keeps its place in the document's order.
    state.m_setDisplacements.insert(roughness.ID);
    state.m_vDisplacementOrder.push_back(roughness.ID);
    if (state.IsImport())
        state.m_pMaps->m_mDisplacements[nFileId] = roughness.ID;

    const std::string strFile = ImportAssetPath(xml.GetChildString("Filename", ""));
    const std::int32_t nChannel = xml.GetChildInt("Channel", 0);
    const float fSmooth = xml.GetChildFloat("Smooth", 0.0f);
    const float fBrightness = xml.GetChildFloat("Brightness", 0.0f);
    const float fContrast = xml.GetChildFloat("Contrast", 0.0f);
    // Without a stored value, normalising is on, except in a legacy material read, where it is
    // off.
    const bool bNormalize = xml.GetChildBool("Normalize", !state.m_bLegacyMaterialRead);
    // Brightness, contrast and normalising shape the samples too: any change reloads, and the
    // values read are always the ones kept.
    if (strFile == roughness.Filename && nChannel == roughness.Channel && fSmooth == roughness.Smooth &&
        fBrightness == roughness.Brightness && fContrast == roughness.Contrast && bNormalize == roughness.Normalize)
        return;
    roughness.Filename = strFile;
    roughness.Channel = nChannel;
    roughness.Smooth = fSmooth;
    roughness.Brightness = fBrightness;
    roughness.Contrast = fContrast;
    roughness.Normalize = bNormalize;
    LoadRoughnessImage(roughness);
}

void CAssets::WriteMaskXml(const SMask& mask, ZelMasterXMLInterface& xml, const SSaveOptions& options,
                           SCopyMap& mCopies)
{
    if (!xml.BeginChild("Mask"))
        return;
    xml.SetAttributeInt("ID", mask.ID);
    xml.SetAttributeString("Name", mask.Name);
    xml.SetChildBool("Exclusive", mask.Exclusive);
    xml.SetChildFloat("Fuzziness", mask.Fuzziness);
    xml.SetChildInt("Type", mask.Type);
    xml.SetChildFloat("MinElevation", mask.MinElevation);
    xml.SetChildFloat("MaxElevation", mask.MaxElevation);
    xml.SetChildFloat("MinSlope", mask.MinSlope);
    xml.SetChildFloat("MaxSlope", mask.MaxSlope);
    xml.SetChildFloat("MinU", mask.MinU);
    xml.SetChildFloat("MaxU", mask.MaxU);
    xml.SetChildFloat("MinV", mask.MinV);
    xml.SetChildFloat("MaxV", mask.MaxV);
    xml.SetChildString("Filename", ExportAssetPath(mask.Filename, options.m_bCopyAssets || options.m_bEngineExport,
                                                   mCopies, options, EAssetFileKind::Image));
    xml.SetChildInt("Channel", mask.Channel);
    xml.SetChildFloat("AbsMinElevation", mask.AbsMinElevation);
    xml.SetChildFloat("AbsMaxElevation", mask.AbsMaxElevation);
    xml.SetChildBool("UseRelative", mask.UseRelative);
    xml.SetChildInt("Layer", mask.Layer);
    xml.ExitChild();
}

void CAssets::ReadMaskXml(ZelMasterXMLInterface& xml, SXmlReadState& state)
{
    const std::string strName = xml.GetAttributeString("Name", kUnknownAssetName);
    const int nFileId = xml.GetAttributeInt("ID", -1);
    // IDs below 1 are refused, so an element with ID 0 is skipped without adding a mask.
    if (strName == kUnknownAssetName || nFileId < 1)
        return;
    const unsigned nIndex = AddMask(strName, state.IsImport() ? -1 : nFileId);
    SMask& mask = m_vMasks[nIndex];
    state.m_setMasks.insert(mask.ID);
    state.m_vMaskOrder.push_back(mask.ID);
    if (state.IsImport())
        state.m_pMaps->m_mMasks[nFileId] = mask.ID;

    mask.Exclusive = xml.GetChildBool("Exclusive", false);
    mask.Fuzziness = xml.GetChildFloat("Fuzziness", 0.0f);
    mask.Type = xml.GetChildInt("Type", 0);
    mask.MinElevation = xml.GetChildFloat("MinElevation", 0.0f);
    mask.MaxElevation = xml.GetChildFloat("MaxElevation", 1.0f);
    mask.MinSlope = xml.GetChildFloat("MinSlope", 0.0f);
    mask.MaxSlope = xml.GetChildFloat("MaxSlope", 1.0f);
    mask.MinU = xml.GetChildFloat("MinU", 0.0f);
    mask.MaxU = xml.GetChildFloat("MaxU", 1.0f);
    mask.MinV = xml.GetChildFloat("MinV", 0.0f);
    mask.MaxV = xml.GetChildFloat("MaxV", 1.0f);
    mask.AbsMinElevation = xml.GetChildFloat("AbsMinElevation", 0.0f);
    mask.AbsMaxElevation = xml.GetChildFloat("AbsMaxElevation", 1.0f);
    mask.UseRelative = xml.GetChildBool("UseRelative", true);
    mask.Layer = xml.GetChildInt("Layer", 0);
    const std::string strFile = ImportAssetPath(xml.GetChildString("Filename", ""));
    const std::int32_t nChannel = xml.GetChildInt("Channel", 0);
    // Only the file and the channel affect the loaded samples. The other settings are already
    // stored above, so returning here saves a reload without losing a change.
    if (strFile == mask.Filename && nChannel == mask.Channel)
        return;
    mask.Filename = strFile;
    mask.Channel = nChannel;
    LoadMaskImage(mask);
}
