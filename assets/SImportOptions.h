#pragma once

// What a tree import brings over, as chosen in the import dialog. The asset library's reader
// uses the four asset kinds; the document the rest.
struct SImportOptions
{
    bool m_bImportGenerators = true;
    // Only together with the generators.
    bool m_bImportNodeEdits = true;
    bool m_bImportForces = true;
    bool m_bImportMaterials = true;
    bool m_bImportMeshes = true;
    bool m_bImportDisplacements = true;
    bool m_bImportMasks = true;
    bool m_bImportCollisionObjects = true;
    bool m_bImportCaptureCameras = true;
};
