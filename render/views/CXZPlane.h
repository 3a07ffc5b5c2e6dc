#pragma once

#include "render/views/COrthoProjection.h"

// The xz construction plane: world x right and world z up, seen from -y.
class CXZPlane : public COrthoProjection
{
public:
    using COrthoProjection::COrthoProjection;

    int GetType() const override { return kXZPlane; }
    QString GetName() override { return QStringLiteral("xz plane"); }
    int GetGridXAxis() const override { return 0; }
    int GetGridYAxis() const override { return 2; }
    int GetNormalAxis() const override { return 1; }

protected:
    void ApplyPlaneRotation() const override;
    QString GetDroppedCameraName() const override { return QStringLiteral("Dropped XZ plane camera"); }
    void RotateDroppedCamera(CSceneCamera& camera) const override;
};
