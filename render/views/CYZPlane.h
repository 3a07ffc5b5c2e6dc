#pragma once

#include "render/views/COrthoProjection.h"

// The yz construction plane: world y right and world z up, seen from +x.
class CYZPlane : public COrthoProjection
{
public:
    using COrthoProjection::COrthoProjection;

    int GetType() const override { return kYZPlane; }
    QString GetName() override { return QStringLiteral("yz plane"); }
    int GetGridXAxis() const override { return 1; }
    int GetGridYAxis() const override { return 2; }
    int GetNormalAxis() const override { return 0; }

protected:
    void ApplyPlaneRotation() const override;
    QString GetDroppedCameraName() const override { return QStringLiteral("Dropped YZ plane camera"); }
    void RotateDroppedCamera(CSceneCamera& camera) const override;
};
