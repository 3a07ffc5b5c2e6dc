#include "geometry/CLightmapLayout.h"

#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"

int CLightmapLayout::LayOut(CTreeModel& model, const SExportOptions& sOptions, int nResolution)
{
    CTreeGeometry geometry(model, sOptions);
    model.PrepareForExport(geometry);
    // A material that cannot be built is reported and keeps the default; the layout goes on.
    geometry.BuildMaterials(nullptr);
    geometry.GenerateLightmapUVs(&nResolution);
    return nResolution;
}
