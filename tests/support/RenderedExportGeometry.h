#pragma once

#include "app/ExportRenderers.h"
#include "export/IExportRenderers.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/textures/CUnwrapSettings.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"

#include <memory>

// A computed tree's export geometry with the program's renderers attached, its batches gathered
// and its materials built, as the export manager makes it before the charts are baked.
struct SRenderedExportGeometry
{
    SRenderedExportGeometry(CTreeModel& model, const SExportOptions& sOptions)
        : m_pRenderers(ExportRenderers::Make(model)), m_geometry(model, sOptions)
    {
        m_geometry.m_pUnwrapSettings = CUnwrapSettings::Existing();
        if (m_pRenderers != nullptr)
            m_pRenderers->AttachTo(m_geometry);
        model.PrepareForExport(m_geometry);
        m_bMaterials = m_geometry.BuildMaterials(nullptr);
    }

    // Whether it can bake: renderers were made and the materials built.
    bool IsReady() const { return m_pRenderers != nullptr && m_bMaterials; }

    std::unique_ptr<IExportRenderers> m_pRenderers;
    CTreeGeometry m_geometry;
    bool m_bMaterials = false;
};
