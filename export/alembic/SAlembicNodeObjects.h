#pragma once

#include "export/alembic/CAbcGeomParamWriter.h"

#include <map>
#include <memory>
#include <string>

class CAbcCurvesWriter;
class CAbcFaceSetWriter;
class CAbcPolyMeshWriter;
class CAbcXformWriter;

// The archive objects of one export geometry node, kept across frames so later frames add samples
// to them. The archive owns the objects; these are handles.
struct SAlembicNodeObjects
{
    CAbcPolyMeshWriter* m_pMesh = nullptr;
    CAbcXformWriter* m_pTransform = nullptr;
    CAbcCurvesWriter* m_pSpine = nullptr;
    std::unique_ptr<CAbcGeomParamWriter> m_pBlendAo;
    std::unique_ptr<CAbcGeomParamWriter> m_pColor;
    std::unique_ptr<CAbcGeomParamWriter> m_pGeomType;
    std::unique_ptr<CAbcGeomParamWriter> m_pHierarchy;
    std::unique_ptr<CAbcGeomParamWriter> m_pHierarchyLevel;
    std::unique_ptr<CAbcGeomParamWriter> m_pAnchor;
    std::unique_ptr<CAbcGeomParamWriter> m_pSpineText;
    // Face sets of the mesh by name.
    std::map<std::string, CAbcFaceSetWriter*> m_mapFaceSets;
};
