#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/ZelDisplayObject.h"

#include <QString>

class CTreeModel;

// The small X/Y/Z orientation figure in a corner of the view. The tree model owns one; it can be
// selected like the light and the wind object but has no properties of its own.
class CAxis : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    explicit CAxis(CTreeModel* pOwner);
    ~CAxis() override;

    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    bool CountsForBounds() const override;
    bool Supports3DRendering() const override;
    bool IsPlacedFirst() const override;
    // The indicator in the first pass, as the view's 3D-icon setting allows.
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    // X, Y and Z in red, green and blue near the view's top-right corner, turned as the view is.
    void DrawIndicator(const SCameraView& view);
};
