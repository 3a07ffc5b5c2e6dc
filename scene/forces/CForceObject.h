#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SGUID.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMatrix4x4.h"
#include "framework/SPropertyGroupEntry.h"
#include "framework/SVector3.h"
#include "framework/SBox.h"
#include "framework/ZelDisplayObject.h"
#include "scene/SSceneModel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CGenerator;
class CNode;
class CSplineProperty;
class CTreeModel;
class GLUquadric;
class IForceHost;
class ZelMultiProperty;
struct RTCGeometryTy;
struct RTCSceneTy;
struct SMeshInfo;
struct SObstructionSettings;
struct SSkinMesh;

// One row of a Geometry force's behaviour table.
struct SBehaviorAction
{
    std::int32_t m_nId = -1;
    QString m_strName;
    std::int32_t m_nForceAction = 2;   // 0 Avoid, 1 Attract, 2 None
    std::int32_t m_nCollideAction = 0; // 0 None, 1 Obstruct, 2 Prune, 3 Stop
};

// The user data of every instance a force query may hit: the instanced scene and the matrix that
// carries its normals into world space (null without one).
struct SInstanceData
{
    RTCSceneTy* m_pScene = nullptr;
    const float* m_pNormalMatrix = nullptr;
};

// A force of the scene that bends, attracts, twists, aligns, stops, prunes or knocks out growing
// nodes. "Force:Type" chooses the law; a Geometry force takes its shape from a mesh asset or from
// the live geometry of chosen generators and answers its questions through ray-tracing scenes.
//
// Threads: ComputeForce and the geometry tests only read the force and its committed scenes, so
// compute workers may call them at once; everything that builds, changes or releases runs on the
// thread that computes or draws, never while workers query.
class CForceObject : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    // "Force:Type" values.
    enum EType : std::int32_t
    {
        knTypeDirection = 0,
        knTypeMagnet = 1,
        knTypeGnarl = 2,
        knTypeTwist = 3,
        knTypeCurl = 4,
        knTypePlanar = 5,
        knTypeGeometry = 6,
        knTypeReturn = 7,
        knTypeSeasonLight = 8,
        knTypeSeasonWind = 9,
        knTypeKnockout = 10,
        knTypeCount = 11
    };
    // "Mesh:Source".
    static constexpr std::int32_t knSourceMeshAsset = 0;
    static constexpr std::int32_t knSourceGenerators = 1;
    // "Attenuation:Type".
    enum EAttenuation : std::int32_t
    {
        knAttenuationNone = 0,
        knAttenuationLinear = 1,
        knAttenuationQuadratic = 2,
        knAttenuationHard = 3
    };
    // Collide and obstruction results.
    enum EResult : int
    {
        knResultFree = 0,
        knResultObstructed = 1,
        knResultPrune = 2,
        knResultStop = 3,
        knResultDestroy = 4
    };
    static constexpr std::uint32_t knInvalidGeometryId = 0xffffffffu;

    explicit CForceObject(CTreeModel* pModel);
    ~CForceObject() override;

    // The model's side of the force, set by the model when it takes the force.
    void SetHost(std::unique_ptr<IForceHost> pHost);
    IForceHost* GetHost() const { return m_pHost; }

    // ---- Object (CForceObject.cpp) ----
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    bool SetName(const QString& strName) override;
    void SetSelected(bool bSelected) override;
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    QString GetPropertyDescription(ZelProperty* pProperty) override;
    bool IsPropertyShown(ZelProperty* pProperty) override;
    void InvalidateTransform(bool bFromAncestor) override;
    bool HasTransform() const override;
    bool CountsForBounds() const override;
    bool Supports3DRendering() const override;
    void DrawBoundingBox(int nLevel, bool bSkip, const SCameraView& view) override;

    // The cached "Force:Type" and "Mesh:Source", kept by Update. Virtual so that tests may stand a
    // force in for another kind.
    virtual std::int32_t GetForceType() const { return m_nType; }
    virtual std::int32_t GetSourceMode() const { return m_nSource; }
    bool IsGeometry() const { return m_nType == knTypeGeometry; }
    // Sets "Force:Type" and applies it at once.
    void SetForceType(std::int32_t nType);
    // The name of a "Force:Type" value; empty for a value without one.
    static QString ForceTypeName(std::int32_t nType);
    QString GetTypeName() const override;
    // Checks a force record's stored numbers against this force's kinds, choices and ranges before
    // it is read; false with the offending property and value in strProblem.
    bool AcceptsRecord(ZelMasterXMLInterface& xml, QString& strProblem);
    // A file's value for "Force:Type" names a kind.
    static bool IsKnownType(std::int32_t nType) { return nType >= 0 && nType < knTypeCount; }

    // ---- Evaluation (CForceObjectEvaluation.cpp) ----
    // The force's vector at a point; see the growth and align laws in the .cpp.
    void ComputeForce(bool bAlign, int nAxis, float fScale, const SVector3& vecSeasonPoint, const SMatrix3x3& matFrameA,
                      const SVector3& vecPoint, const SMatrix3x3& matFrameB, const SVector3& vecDirection,
                      const SVector3& vecReference, SVector3& vecOut, int nBehaviorIndex) const;
    // "Animation:Growth:Lifetime %" at x.
    float EvaluateAnimationProfile(float fX);
    // Distance attenuation in 0..1; in container mode the None type gives 0.
    float Attenuation(bool bAlign, float fDistance, bool bContainer) const;

    // ---- Model and editor operations (CForceObjectBehaviors.cpp) ----
    bool AssignBehaviorIds();
    QString MakeUniqueBehaviorName(const QString& strName, int nRow) const;
    void CollectMeshSets(std::vector<SBehaviorAction>& aActions);
    int BehaviorIndexFromId(std::int32_t nId) const;
    const std::vector<SBehaviorAction>& GetBehaviors() const { return m_aBehaviors; }
    using NameList = std::vector<std::pair<QString, std::int32_t>>;
    void RebuildMaterialChoices(const NameList& aMaterials);
    void RebuildCollectionProperties(const NameList& aMeshes);
    void DropMaterial(std::int32_t nMaterialId);
    void DropMesh(std::int32_t nMeshId);
    void EnableCollection(std::int32_t nMeshId);
    void ResetLightmapScale();
    void Rescale(float fFactor);
    void SetLodCount(std::int32_t nLodCount);
    std::int32_t GetLodCount() const { return m_nLodCount; }
    void GetGenerators(std::vector<CGenerator*>& apGenerators) const;
    std::int32_t GetMeshIndex() const;
    ZelMultiProperty* GetBehaviorTable() const { return m_pActions; }

    // ---- Sources, containers, preparation (CForceObjectSources.cpp) ----
    bool ResolveContainerForces();
    void RefreshSourceGenerators();
    void GetSourceGenerators(std::vector<CGenerator*>& apGenerators) const;
    virtual bool IsSourceGenerator(const CGenerator* pGenerator) const;
    bool FindSourceGenerator(const CGenerator* pGenerator) const { return IsSourceGenerator(pGenerator); }
    bool IsGeometryNotReady(const CGenerator* pGenerator) const;
    void AddGenerators(const std::vector<CGenerator*>& apGenerators);
    void RemoveGenerators(const std::vector<CGenerator*>& apGenerators);
    void SetGenerators(const std::vector<CGenerator*>& apGenerators);
    void SetSourceToGenerators();
    bool ConvertLegacyCollection();
    std::size_t GetSourceReferenceCount() const { return m_setSourceGuids.size(); }
    const std::vector<CForceObject*>& GetIncludeContainers() const { return m_apInclude; }
    const std::vector<CForceObject*>& GetExcludeContainers() const { return m_apExclude; }
    const SVector3& GetWorldPosition() const { return m_vecPosition; }
    const SVector3& GetWorldDirection() const { return m_vecDirection; }
    const SVector3& GetWorldSide() const { return m_vecSide; }

    // ---- Scenes (CForceObjectScenes.cpp) ----
    void UpdateMeshMatrices();
    void RefreshScenes();
    void BuildMeshScene(SMeshInfo* pMesh);
    void UpdateMeshInstance();
    void ReleaseScenes();
    void AddSourceGenerator(CGenerator* pGenerator);
    void AddSourceNode(CNode* pNode);
    RTCSceneTy* GetForceScene() const { return m_pForceScene; }
    RTCSceneTy* GetMeshScene() const { return m_pMeshScene; }
    std::uint32_t GetMeshGeometryId() const { return m_uMeshGeometryId; }
    const float* GetMeshTransform() const { return m_afMeshTransform; }
    const float* GetNormalMatrix() const { return m_afNormalMatrix; }
    std::size_t GetSourceGeometryCount() const { return m_mapSourceGeometry.size(); }
    bool AreAllSourcesAdded() const { return m_bAllSourcesAdded; }

    // ---- Display (CForceObjectDraw.cpp, CForceObjectMeshLods.cpp) ----
    // One display level of detail of a Geometry force's mesh.
    struct SForceMeshLod
    {
        SSkinMesh* m_pSkin = nullptr; // owned
        std::int32_t m_nVertexCount = 0;
        std::int32_t m_nTriangleCount = 0;
        SForceMeshLod();
        SForceMeshLod(const SForceMeshLod&) = delete;
        SForceMeshLod& operator=(const SForceMeshLod&) = delete;
        ~SForceMeshLod();
    };
    // What a Geometry force adds to an export of the tree at one level of detail.
    struct SForceExportMesh
    {
        SSkinMesh* m_pSkin = nullptr;
        std::int32_t m_nMaterial = 0;
        float m_fLightmapScale = 0.0f;
    };
    // The indicator and its model in the opaque pass, the translucent mesh in the other.
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    void ReleaseDisplayResources() override;
    void BuildMeshLods();
    // The mesh's display levels are built again at the next draw (its vertices were rewritten).
    void MarkGeometryChanged() { m_bRebuildMeshDisplay = true; }
    const std::vector<std::unique_ptr<SForceMeshLod>>& GetMeshLods() const { return m_apMeshLods; }
    const SBox& GetMeshBounds() const { return m_boxMesh; }
    void SetIndicatorColor(bool bLit);
    void DrawAttenuationIndicator(const SCameraView& view);
    void DrawAttenuationCircles(const SCameraView& view);
    // The radii the circles show: attenuation (outer, inner) then align (outer, inner); 0 where a
    // circle is not drawn.
    std::array<float, 4> GetAttenuationCircleRadii() const;
    // Two lines per triangle of the force's geometry along its normal, as an OpenGL line list.
    void BuildAttenuationHairs();
    void DrawMeshAsset(const SCameraView& view);
    void DrawMeshLodFill(int nLevel, const float afColor[4]);
    void DrawMeshLodLines(int nLevel, const float afColor[4]);
    void DrawTranslucentMesh(const SCameraView& view);
    // The vertex frames of display level nLevel while the force is selected and the model's
    // draw flags ask for normals (0x100); the current matrix is the view's.
    void DrawMesh(int nLevel, std::uint32_t uDrawFlags);
    bool HasIncludedMesh(bool bNeedMaterial) const;
    // The mesh of display level nLod that an export of the tree takes in; false when the force
    // adds nothing (no material, not included, hidden, not a Geometry force, empty level).
    bool AddToTreeGeometry(int nLod, bool bSelectionOnly, SForceExportMesh& out);
    // A shown Geometry force's display-level meshes, each with the force's world matrix, when the
    // mesh joins the model or shades it as an ambient occluder; nothing otherwise.
    void AppendMeshGeometry(std::vector<SSkinMesh*>& apMeshes, std::vector<SMatrix4x4>& aMatrices);
    // The first of those meshes, which offscreen passes draw, and its world matrix; null when there
    // is none.
    SSkinMesh* GetModelMesh(SMatrix4x4& matWorld);

    // ---- Geometry tests (CForceObjectQueries.cpp) ----
    bool FindClosestPoint(const SVector3& vecPoint, SVector3& vecClosest, const std::vector<CForceObject*>* pForces,
                          float fRadius, SVector3* pNormal = nullptr) const;
    int TestCollideAction(const SVector3& vecPosition, const SVector3& vecDirection, float fStep, float fOffset,
                          float fContact, int nBehaviorIndex, bool& bStop, bool& bCollides) const;
    int TestStopAction(const SVector3& vecPosition, const SVector3& vecDirection, float fStep, float fContact) const;
    int ComputeObstruction(const SVector3& vecReference, const SVector3& vecPosition, SVector3& vecDirection,
                           float fStep, float fOffset, float fContact, SObstructionSettings* pSettings, bool& bHit,
                           bool& bBent, SVector3* pFirstHit = nullptr) const;
    bool IsInside(const SVector3& vecPoint) const;
    bool IsInsideMesh(const SVector3& vecPoint, float fStepScale) const;
    bool IsBlockedByGeometry(const SVector3& vecPosition, const SVector3& vecDirection, float fReach, float fNear,
                             bool bAnyFace, const std::vector<CForceObject*>* pForces,
                             SVector3* pHitPoint = nullptr) const;
    bool ClosestPointOnMesh(const SVector3& vecPoint, SVector3& vecClosest) const;
    bool IntersectMeshAsset(const SVector3& vecOrigin, const SVector3& vecDirection, SVector3& vecHit,
                            SVector3& vecNormal, float& fDistance) const;

    // Answers a point query on one triangle of the force's scenes; the Embree point-query function.
    bool ClosestPointOnTriangle(struct SClosestPointQuery& query, std::uint32_t uPrimitive, std::uint32_t uGeometry,
                                const float* pWorldToInstance, const float* pInstanceToWorld, float fSimilarityScale,
                                float& fRadius) const;

private:
    struct SSourceGeometry
    {
        CNode* m_pNode = nullptr;
        CGenerator* m_pGenerator = nullptr;
        SSkinMesh* m_pPart = nullptr;
        RTCGeometryTy* m_pGeometry = nullptr; // owned
    };

    // Scenes
    void AddSourcePart(const struct SForceSourcePart& part);
    void RemoveSourceGeometry();
    const SMeshInfo* GetMeshRecord() const { return m_pMesh; }

    // Behaviours
    void ConvertLegacyBehaviors();

    // Evaluation
    void ComputeGeometryForce(bool bAlign, int nAxis, float fScale, const SVector3& vecPoint, const SMatrix3x3& matFrame,
                              const SVector3& vecReference, SVector3& vecOut, int nBehaviorIndex) const;

    std::unique_ptr<IForceHost> m_pOwnedHost;
    IForceHost* m_pHost = nullptr; // m_pOwnedHost, kept raw for the hot paths

    // Flags
    bool m_bReloadIndicatorModels = false;
    bool m_bRebuildMeshDisplay = true;
    bool m_bConstructed = false;
    bool m_bBehaviorTableCurrent = true;
    bool m_bLegacyBehaviorsConverted = false;
    bool m_bIndicatorStale = true;
    bool m_bScenesStale = true;
    bool m_bUniformScale = true;
    bool m_bMeshStale = true;
    bool m_bAllSourcesAdded = false;

    // Prepared once per compute.
    SVector3 m_vecDirection; // world -Z
    SVector3 m_vecSide;      // world -X
    SVector3 m_vecPosition;

    // Properties (owned by the container)
    ZelProperty* m_pEnabled = nullptr;
    ZelProperty* m_pType = nullptr;
    ZelProperty* m_pStrength = nullptr;
    ZelProperty* m_pAlignStrength = nullptr;
    ZelProperty* m_pColor = nullptr;
    ZelProperty* m_pIndicatorScale = nullptr;
    ZelProperty* m_pNormalsProjection = nullptr;
    ZelProperty* m_pForceAction = nullptr;
    ZelProperty* m_pCollideAction = nullptr;
    ZelProperty* m_pKeepAction = nullptr;
    ZelProperty* m_pSource = nullptr;
    ZelProperty* m_pSelectGenerators = nullptr;
    ZelMultiProperty* m_pActions = nullptr;
    ZelProperty* m_pMeshProperty = nullptr;
    ZelProperty* m_pIncludeInModel = nullptr;
    ZelProperty* m_pAmbientOccluder = nullptr;
    ZelProperty* m_pMeshColor = nullptr;
    ZelProperty* m_pMaterial = nullptr;
    CSplineProperty* m_pLevelOfDetail = nullptr;
    ZelProperty* m_pLightmapScale = nullptr;
    ZelProperty* m_pObstructionDistance = nullptr;
    ZelProperty* m_pMaxIterations = nullptr;
    ZelProperty* m_pMaxAngle = nullptr;
    ZelProperty* m_pGiveUpAction = nullptr;
    ZelProperty* m_pDebug = nullptr;
    ZelProperty* m_pAttenuationType = nullptr;
    ZelProperty* m_pAttenuationDistance = nullptr;
    ZelProperty* m_pAttenuationFalloff = nullptr;
    ZelProperty* m_pAlignType = nullptr;
    ZelProperty* m_pAlignDistance = nullptr;
    ZelProperty* m_pAlignFalloff = nullptr;
    ZelProperty* m_pInclude = nullptr;
    ZelProperty* m_pExclude = nullptr;
    ZelProperty* m_pIndicator = nullptr;
    ZelProperty* m_pStartFrame = nullptr;
    ZelProperty* m_pDuration = nullptr;
    CSplineProperty* m_pProfile = nullptr;
    CSplineProperty* m_pLifetime = nullptr;

    // Cached values that workers read without touching properties.
    float m_fStart = 10.0f;       // max(D - falloff, 0)
    float m_fDistance = 15.0f;
    float m_fAlignStart = 0.5f;
    float m_fAlignDistance = 1.0f;
    std::int32_t m_nAttenuationType = 0;
    std::int32_t m_nAlignAttenuationType = 0;
    float m_fStrength = 0.5f;
    bool m_bEnabled = true;
    std::int32_t m_nType = knTypeDirection;
    std::int32_t m_nSource = knSourceMeshAsset;
    std::int32_t m_nStartFrame = 0;
    std::int32_t m_nDuration = 300;
    std::int32_t m_nLodCount = 1;

    // Mesh record and matrices
    SMeshInfo* m_pMesh = nullptr; // owned by the asset library
    SMatrix4x4 m_matWorld;
    SMatrix4x4 m_matInverseWorld;
    float m_fBounds[6];

    std::vector<SBehaviorAction> m_aBehaviors;
    // Hidden "Mesh:Collections:" switches, one per mesh of the library.
    std::vector<SPropertyGroupEntry> m_aCollections;

    // Display
    int ClampedDisplayLod() const;
    std::vector<std::unique_ptr<SForceMeshLod>> m_apMeshLods;
    SBox m_boxMesh;
    SSceneModel m_forceModel;
    SSceneModel m_arrowModel;
    unsigned m_uiHairList = 0;
    void FreeQuadric();
    GLUquadric* m_pQuadric = nullptr;

    std::vector<CForceObject*> m_apInclude;
    std::vector<CForceObject*> m_apExclude;

    // Scenes
    RTCSceneTy* m_pForceScene = nullptr;
    RTCSceneTy* m_pMeshScene = nullptr;
    RTCGeometryTy* m_pMeshInstance = nullptr;
    std::uint32_t m_uMeshGeometryId = knInvalidGeometryId;
    std::uint32_t m_uMeshInstanceId = knInvalidGeometryId;
    float m_afMeshTransform[16];
    float m_afNormalMatrix[9];
    SInstanceData m_sMeshInstanceData;
    std::map<std::uint32_t, SSourceGeometry> m_mapSourceGeometry;

    // Sources: references by GUID; the sets resolved at the last preparation.
    struct SGuidLess
    {
        bool operator()(const SGUID& a, const SGUID& b) const;
    };
    std::set<SGUID, SGuidLess> m_setSourceGuids;
    std::set<CGenerator*> m_setSources;
    std::set<CGenerator*> m_setAdded;
};
