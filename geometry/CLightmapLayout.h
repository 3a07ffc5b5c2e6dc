#pragma once

#include "model/ILightmapLayout.h"

// The model's lightmap layout through a throw-away export geometry of the whole tree.
class CLightmapLayout : public ILightmapLayout
{
public:
    int LayOut(CTreeModel& model, const SExportOptions& sOptions, int nResolution) override;
};
