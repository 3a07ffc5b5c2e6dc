#pragma once

#include "render/views/COrthoProjection.h"

// The xy construction plane: world x right and world y up, seen from +z.
class CXYPlane : public COrthoProjection
{
public:
    using COrthoProjection::COrthoProjection;

    int GetType() const override { return kXYPlane; }
    QString GetName() override { return QStringLiteral("xy plane"); }
    int GetGridXAxis() const override { return 0; }
    int GetGridYAxis() const override { return 1; }
    int GetNormalAxis() const override { return 2; }

protected:
    void ApplyPlaneRotation() const override;
    QString GetDroppedCameraName() const override { return QStringLiteral("Dropped XY plane camera"); }
    void RotateDroppedCamera(CSceneCamera& camera) const override;
};
