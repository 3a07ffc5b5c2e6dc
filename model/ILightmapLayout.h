#pragma once

class CTreeModel;
struct SExportOptions;

// Lays the tree out in a lightmap through an export geometry of the whole model. Export geometry
// lives above the model, so the window that renders images attaches one; without it the model
// keeps the layout it had.
class ILightmapLayout
{
public:
    virtual ~ILightmapLayout() = default;

    // Builds an export geometry of the model with the options, lets the model fill it
    // (CTreeModel::PrepareForExport), builds its materials and lays its charts out in a lightmap
    // of nResolution pixels, which the model's lightmap lists then show. Answers the resolution the
    // layout used: raised where the charts do not fit.
    virtual int LayOut(CTreeModel& model, const SExportOptions& sOptions, int nResolution) = 0;
};
