#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SGUID.h"
#include "framework/ZelDisplayObject.h"
#include "scene/helpers/SProjectorHit.h"

#include <QString>

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

class CProjectorOwner;
class CRayCast;
struct SMatrix4x4;

// A scene helper that places nodes by ray casting: it sends rays from a shape at the geometry of
// chosen target generators and hands the nearest hits to the base generators that ask.
class CProjector : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    enum EShape : std::int32_t
    {
        kDisk,
        kRectangle,
        kSphere,
        kCylinder,
        kCapsule,
        kSpot,
    };

    // Properties in creation order.
    enum EProjectorProperty
    {
        PP_STATUS,
        PP_ICON_SCALE,
        PP_SHAPE,
        PP_COUNT_ABSOLUTE,
        PP_COUNT_RELATIVE,
        PP_DISTANCE,
        PP_DIRECTION,
        PP_ANGLE_THRESHOLD,
        PP_FUZZINESS,
        PP_BLOCKERS,
        PP_TARGET_STYLE,
        PP_TARGET_FILTER,
        PP_BASE_STYLE,
        PP_BASE_FILTER,
        PP_RADIUS,
        PP_LENGTH,
        PP_WIDTH,
        PP_HEIGHT,
        PP_ANGLE,
        PP_COUNT
    };

    // One ray of a cast: where it starts, where it runs (its length is the ray's length) and the
    // nearest accepted hit so far.
    struct SProjectorRay
    {
        SVector3 m_vecOrigin;
        SVector3 m_vecDirection;
        SProjectorHit m_hit;
        std::int32_t m_nCastingIndex = -1;
        float m_fBestDistance = FLT_MAX;
    };

    struct SGuidLess
    {
        bool operator()(const SGUID& a, const SGUID& b) const { return std::memcmp(&a, &b, sizeof(SGUID)) < 0; }
    };
    using SwitchMap = std::map<SGUID, ZelProperty*, SGuidLess>;

    explicit CProjector(CProjectorOwner* pOwner);
    ~CProjector() override;

    // Display-object operations
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void Update() override;
    bool IsPropertyShown(ZelProperty* pProperty) override;
    QString GetPropertyDescription(ZelProperty* pProperty) override;
    // The icon in the first pass; when selected, the outline of the shape and the last rays.
    bool Supports3DRendering() const override;
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;

    // One line strip (or loop) of an outline, in the projector's own frame or in world space.
    struct SOutlineStrip
    {
        std::vector<SVector3> m_aPoints;
        bool m_bWorld = false;
        bool m_bLoop = false;
    };
    // The outline of each shape as strips, seen along the view direction vecView.
    void DrawDiskOutline(std::vector<SOutlineStrip>& aStrips, float fRadius, float fZ = 0.0f);
    void DrawRectangleOutline(std::vector<SOutlineStrip>& aStrips);
    void DrawSphereOutline(std::vector<SOutlineStrip>& aStrips, const SVector3& vecView);
    void DrawSpotOutline(std::vector<SOutlineStrip>& aStrips, const SVector3& vecView);
    void DrawCylinderOutline(std::vector<SOutlineStrip>& aStrips, const SVector3& vecView);
    void DrawCapsuleOutline(std::vector<SOutlineStrip>& aStrips, const SVector3& vecView);
    // The outline of the current shape.
    void BuildOutline(std::vector<SOutlineStrip>& aStrips, const SVector3& vecView);
    // Every step-th ray of the last cast as regenerated in the local frame: (origin, end) pairs.
    void DrawRayPreview(std::vector<std::pair<SVector3, SVector3>>& aLines);

    ZelProperty* GetProjectorProperty(EProjectorProperty eProperty) const { return m_apProperties[size_t(eProperty)]; }
    std::int32_t GetShape() const { return m_nShape; }

    // Appends one record per ray for the base generator; false, with nothing appended, while the
    // projector is disabled or the generator is not one of its bases.
    bool CastRays(ZelDisplayObject* pBaseGenerator, std::int32_t nPass, std::vector<SProjectorHit>& aHits);
    bool IsBaseGenerator(ZelDisplayObject* pGenerator);
    // One switch per generator, keeping each generator's earlier value.
    void RebuildGeneratorLists();
    const SwitchMap& GetBaseSwitches() const { return m_mapBaseSwitches; }
    const SwitchMap& GetTargetSwitches() const { return m_mapTargetSwitches; }

    // The rays of the current shape from a cursor seeded with nSeed: in world space (transformed by
    // the projector's matrix) or in its own frame; fuzziness included.
    void GenerateRays(std::int32_t nSeed, bool bWorld, std::vector<SProjectorRay>& aRays);
    // The number of rays of the current shape; 0 for a sphere, cylinder or capsule of no area.
    std::int32_t GetRayCount();
    std::int32_t GetLastSeed() const { return m_nLastSeed; }
    // Targets first, then blockers; rebuilt by every cast.
    const std::vector<ZelDisplayObject*>& GetCastingList() const { return m_apCastingList; }
    std::int32_t GetTargetCount() const { return m_nTargetCount; }

private:
    void CreateProjectorProperties();
    void MakeShapeRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor, bool bWorld);
    // Each fills every ray of the vector (the cylinder the range given); points are local unless a
    // transform is given.
    void MakeDiskRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor, const SMatrix4x4* pTransform);
    void MakeRectangleRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor, const SMatrix4x4* pTransform);
    void MakeSphereRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor, const SMatrix4x4* pTransform);
    void MakeCylinderRays(std::vector<SProjectorRay>& aRays, std::int32_t nFirst, std::int32_t nEnd,
                          std::uint32_t& uiCursor, const SMatrix4x4* pTransform);
    void MakeCapsuleRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor, const SMatrix4x4* pTransform);
    void MakeSpotRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor, const SMatrix4x4* pTransform);
    // Away: from the near point to the far one; Towards: back.
    void StoreRay(SProjectorRay& ray, SVector3 vecNear, SVector3 vecFar, const SMatrix4x4* pTransform);
    void ApplyFuzziness(std::vector<SProjectorRay>& aRays);
    void BuildCastingList(ZelDisplayObject* pBaseGenerator, std::int32_t nPass);
    void TraceRays(std::vector<SProjectorRay>& aRays, std::vector<SProjectorHit>& aHits);
    void TraceRaysBody(SProjectorRay& ray, const std::vector<CRayCast*>& apCasters, std::int32_t nIndex,
                       ZelDisplayObject* pNode, float fDistance, float fThreshold);
    void RebuildSwitches(SwitchMap& mapSwitches, const char* pPrefix, bool bBase);

    CProjectorOwner* m_pProjectorOwner = nullptr; // not owned
    std::int32_t m_nShape = kDisk;
    std::array<ZelProperty*, PP_COUNT> m_apProperties{};
    SwitchMap m_mapBaseSwitches;
    SwitchMap m_mapTargetSwitches;
    std::vector<ZelDisplayObject*> m_apCastingList;
    std::int32_t m_nLastSeed = 0;
    std::int32_t m_nTargetCount = 0;
};
