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
};
