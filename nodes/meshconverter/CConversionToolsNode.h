#pragma once

#include "framework/SBox.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SRegionBlend.h"
#include "nodes/SRegionSpinePoint.h"
#include "nodes/TNodeType.h"
#include "scene/helpers/IRegionEndOwner.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CTopoHelper;
struct SCameraView;
class CTreeModel;
struct SMeshVertex;
struct SMeshVertexExtra;

// The node of type "Conversion-Tools" (the mesh converter): under a branch mesh that shows one mesh,
// it traces the limb between a bottom and a top point, unwraps the surface around it into a tileable
// texture layout with blends at its ends, bakes that layout into maps and turns the capture into
// materials and procedural generators. It adds no geometry of its own to the tree.
class CConversionToolsNode : public TNodeType<CConversionToolsNode, NODE_TYPE_CONVERSION_TOOLS>, public IRegionEndOwner
{
public:
    enum ERecord
    {
        R_REGION_CLEARANCE,
        R_REGION_V_SCALE,
        R_REGION_MODE,
        R_REGION_ASPECT_RATIO,
        R_CURVE_MAX_ITERATIONS,
        R_BLEND_SOURCE,
        R_TOP_BLEND_RANGE,
        R_TOP_MASK,
        R_TOP_STRETCH,
        R_TOP_SHIFT,
        R_TOP_REPEAT,
        R_BOTTOM_BLEND_RANGE,
        R_BOTTOM_MASK,
        R_BOTTOM_STRETCH,
        R_BOTTOM_SHIFT,
        R_BOTTOM_REPEAT,
        R_GEOMETRY_NORMAL_CAPTURE,
        R_FIXED_ENABLED,
        R_FIXED_MODE,
        R_FIXED_ASPECT_RATIO,
        R_FIXED_DISTANCE,
        R_PREVIEW_SIZE,
        R_PREVIEW_OPTIONS,
        R_PREVIEW_SHOW_TILES,
        R_ACTION_RESOLUTION,
        R_ACTION_SEGMENT_STYLE,
        R_ACTION_TARGET_POLYGONS,
        R_ACTION_EXPORT_MAPS,
        R_ACTION_MAKE_MATERIAL,
        R_ACTION_CONVERT_BRANCH,
        R_ACTION_CONVERT_TRUNK,
        R_ACTION_CONVERT_IN_PLACE,
        R_ACTION_VERTEX_HEIGHT_MAP,
        R_CURVE_STYLE,
        R_CURVE_EXTRA_POINTS,
        R_CURVE_RELAX,
        R_HEIGHT_LOCALIZATION,
        RECORD_COUNT
    };

    enum EBlendSource
    {
        BLEND_FROM_BELOW,
        BLEND_FROM_ABOVE,
        BLEND_CUSTOM_POINT,
        BLEND_DISABLED
    };

    // Region points, in handle order.
    enum ERegionPoint
    {
        POINT_TOP,
        POINT_BOTTOM,
        POINT_CUSTOM,
        POINT_COUNT
    };

    // Entries of the stored value block: one unused, the blend source, then the three points.
    static constexpr int knStoredValueCount = 11;

    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();
    // The installed blend masks, standard ones first, by file name.
    static QStringList GetBlendMaskNames();

    CConversionToolsNode();
    ~CConversionToolsNode() override;

    // ---- Display object and identity ----
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    bool IsConversionOrStitch() const override { return true; }
    bool IsTargetOrConversionNode() const override { return true; }
    // Nothing is placed on the converter.
    bool AcceptsChildGenerators() const override { return false; }
    float GetSizeMeasure() const override;
    bool RequiresOrderedCompute() const override { return true; }
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bDisplayFlag) const override;
    // Whether the property editor lets the property be changed.
    bool IsPropertyEnabled(const ZelProperty* pProperty) const;

    // ---- Stored values (0-based, bounds-checked; outside the block nothing is read or written) ----
    bool SetStoredValue(int nIndex, float fValue);
    float GetStoredValue(int nIndex) const;
    bool IsStoredValueZero(int nIndex) const;

    // ---- Passes ----
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue, float& fAttachRadius,
                            void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator, bool bFlag) override;
    // The structure pass; false without a start frame, else whether the parent offers a mesh.
    bool RunRegionPass();

    // ---- Region end handles ----
    void SetRegionEnd(int nIndex, const SVector3& vecPosition) override;
    void RefreshRegionEndHelper(int nIndex) override;
    void ReleaseRegionEndHelper(int nIndex) override;
    bool IsRegionEndShown(int nIndex) const override;
    bool SnapRegionEnd(int nIndex, SVector3& vecSnapped) override;
    bool ProjectOntoParentMesh(const SVector3& vecStart, const SVector3& vecDirection, SVector3& vecHit) override;
    bool IsRegionSurface(const ZelDisplayObject* pObject) const override;
    ZelPropertyContainer* GetRegionEndRecord() override { return this; }
    // Moves every existing handle onto its world point.
    void PlaceRegionHandles();
    CTopoHelper* GetRegionHandle(int nIndex) const;

    // ---- Maps and actions ----
    // Width and height of the baked tile for the resolution choice; the aspect (circumference over
    // length) is written through fAspect.
    static void ComputeTileSize(int nResolutionChoice, float fLength, float fMeanRadius, int& nWidth, int& nHeight,
                                float& fAspect);
    // Bakes the region's maps to strPath (a file the user picks when empty); the path written, or
    // empty when nothing was baked.
    QString ExportMaps(float& fAspect, const QString& strPath = QString());
    // Each answers false when it changed nothing; the path is handed to the bake.
    bool MakeNewMaterial(const QString& strPath = QString());
    bool ConvertToBranch(const QString& strPath = QString());
    bool ConvertToTrunk(const QString& strPath = QString());
    bool ConvertInPlace(const QString& strPath = QString());
    // The region skin (and blend skin) for the node's own bake only.
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    // A displacement asset from the base path's "_VertexDisplacement" sibling; its id, or -2 when
    // the file is missing.
    std::int32_t AddDisplacementFromMaps(const QString& strPath);

    // ---- Drawing ----
    // The region, its blends and, while the node is selected, the unwrapped tile in a panel at the
    // lower left of the view.
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    // The preview panel's tile size in pixels and how many repeats stand above each other, for a
    // view of nViewWidth x nViewHeight.
    static void ComputePreviewLayout(int nViewWidth, int nViewHeight, float fPreviewSize, float fLength,
                                     float fMeanRadius, bool bShowTiles, int& nTileWidth, int& nTileHeight,
                                     int& nTiles);

    // ---- State for callers and tests ----
    const SVector3& GetRegionLocal(int nPoint) const { return m_avecRegionLocal[std::size_t(nPoint)]; }
    const SVector3& GetRegionWorld(int nPoint) const { return m_avecRegionWorld[std::size_t(nPoint)]; }
    const std::vector<SRegionSpinePoint>& GetRegionSpine() const { return m_aRegionSpine; }
    const SSkinMesh& GetRegionSkin() const { return m_cRegionSkin; }
    const SSkinMesh& GetBlendSkin() const { return m_cBlendSkin; }
    const SRegionBlend& GetBlend(int nIndex) const { return m_aBlends[std::size_t(nIndex)]; }
    const std::vector<float>& GetDetailProfile() const { return m_afDetailProfile; }
    float GetMeanRadius() const { return m_fMeanRadius; }
    float GetMeanRawRadius() const { return m_fMeanRawRadius; }
    float GetRelativeRadiusVariation() const { return m_fRelativeRadiusVariation; }
    float GetAspectRatio() const { return m_fAspectRatio; }
    bool IsRegionValid() const { return m_bRegionValid; }
    bool HasRegionFailed() const { return m_bRegionFailed; }
    bool IsComputed() const { return m_bComputed; }
    bool IsExportingMaps() const { return m_bExportingMaps; }
    bool IsHeightInMaterial() const { return m_bHeightInMaterial; }
    const SBox& GetCaptureBox() const { return m_boxCapture; }

private:
    float ParamFloat(int nRecord) const { return m_aNodeParameters[std::size_t(nRecord)].GetFloat(m_vecEdits); }
    std::int32_t ParamInt(int nRecord) const { return m_aNodeParameters[std::size_t(nRecord)].GetInt(m_vecEdits); }
    bool ParamBool(int nRecord) const { return m_aNodeParameters[std::size_t(nRecord)].GetBool(m_vecEdits); }
    // The parent's node when it is a branch mesh.
    CNode* GetMeshSource() const;
    CTreeModel* GetModel() const;
    void CreateRegionHandles();

    // ---- Region spine ----
    void CaptureRegion(CNode& mesh);
    bool TraceRegionSpine(const CNode& mesh, const SVector3& vecBottom, const SVector3& vecDirection,
                          const SVector3& vecTop, int nIterationLimit, std::vector<SRegionSpinePoint>& aSpine,
                          float& fMeanRadius) const;
    SVector3 EstimateAxisAtPoint(const CNode& mesh, const SVector3& vecPoint) const;
    void InsertSpinePoint(const CNode& mesh, std::vector<SRegionSpinePoint>& aSpine) const;
    void PruneSpinePoints(std::vector<SRegionSpinePoint>& aSpine) const;

    // ---- Unwrap ----
    // Appends the parent's triangles near the spine to the lists with U, V and height; the seam
    // repair follows. Answers false when the parent offers no mesh.
    // With pBlend the heights go to the blend's own range instead of the region's statistics.
    bool CaptureAgainstSpine(CNode& mesh, const std::vector<SRegionSpinePoint>& aSpine, SRegionBlend* pBlend,
                             std::vector<SMeshVertex>& aVertices, std::vector<SMeshVertexExtra>& aExtras,
                             std::vector<std::uint32_t>& aIndices);
    void CaptureRegionMesh(CNode& mesh);
    void CaptureBlendSpines(const CNode& mesh);
    void AppendBlendMesh(CNode& mesh, SRegionBlend& blend, std::vector<SMeshVertex>& aVertices,
                         std::vector<SMeshVertexExtra>& aExtras, std::vector<std::uint32_t>& aIndices);
    void NormalizeRegionHeights();

public:
    // Ten spreads of heights around the circumference turned into a smoothed profile in 0.1..1.
    static void ComputeDetailProfile(const std::array<std::vector<float>, 10>& aBins, std::vector<float>& afProfile);

private:
    // ---- Drawing ----
    void DrawRegionOverlay() const;
    void DrawTexturePreview(const SCameraView& view) const;
    void DrawPreviewTile(int x, int y, int nWidth, int nHeight) const;
    static void DrawPreviewMarker(float x, float y, float fLength, float fHalfWidth);
    // The material of the parent mesh's first row, which the region wears; -1 without one.
    std::int32_t GetParentMaterialId() const;

    // ---- Actions ----
    // The material and displacement of a baked path; -1 each when there is no library.
    void MakeAssetsFromMaps(const QString& strPath, std::int32_t& nMaterial, std::int32_t& nDisplacement);
    // Records the generators and links from the given positions on as made by the conversion.
    void RecordConversion(CTreeModel& model, std::size_t uFirstGenerator, std::size_t uFirstLink);
    // Writes the capture into a branch generator of a template.
    void ApplyCaptureToBranch(CGenerator& generator, std::int32_t nMaterial, std::int32_t nDisplacement, float fRadius);

    std::array<SNodeParameter, RECORD_COUNT> m_aNodeParameters;
    std::int32_t m_eBlendSource = BLEND_FROM_BELOW;
    std::array<SVector3, POINT_COUNT> m_avecRegionLocal;
    std::array<SVector3, POINT_COUNT> m_avecRegionWorld;
    std::array<CTopoHelper*, POINT_COUNT> m_apHelpers = {};
    bool m_bComputed = false;
    SVector3 m_vecBottomCopy;
    float m_fMeanRadius = 0.0f;
    SSkinMesh m_cRegionSkin;
    // Localised height and raw radial distance ranges of the region skin.
    float m_fHeightMinimum = 0.0f;
    float m_fHeightMaximum = 0.0f;
    float m_fRawMinimum = 0.0f;
    float m_fRawMaximum = 0.0f;
    float m_fAspectRatio = 1.0f;
    std::vector<float> m_afDetailProfile;
    float m_fBlendHeightMinimum = 0.0f;
    float m_fBlendHeightMaximum = 0.0f;
    std::vector<SRegionSpinePoint> m_aRegionSpine;
    bool m_bRegionFailed = false;
    bool m_bRegionValid = false;
    bool m_bExportingMaps = false;
    bool m_bHeightInMaterial = true;
    float m_fRelativeRadiusVariation = 0.0f;
    float m_fMeanRawRadius = 0.0f;
    std::array<SRegionBlend, 3> m_aBlends;
    SSkinMesh m_cBlendSkin;
    // The union of every capture of the last pass.
    SBox m_boxCapture;
    // Stored value 0: kept for files, read by nothing.
    float m_fUnusedStoredValue = 0.0f;
};
