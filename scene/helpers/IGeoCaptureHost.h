#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CGenerator;
class CNode;
class CTreeModel;
class ZelDisplayObject;
struct SVector3;

// What a mesh helper needs of the tree it traces over: surface queries on picked nodes and the making
// of spine nodes. The tree model provides it; the helper keeps no model code of its own.
class IGeoCaptureHost
{
public:
    virtual ~IGeoCaptureHost() = default;

    // A point on the object's surface near the picked point and the radius there; false when the
    // object is no node or nothing is found.
    virtual bool ProjectOntoNode(ZelDisplayObject* pObject, const SVector3& vecPoint, const SVector3& vecRayStart,
                                 const SVector3& vecRayEnd, SVector3& vecOut, float& fRadius) = 0;
    // The centre of the node's cross-section at the picked point and its radius.
    virtual bool FindCrossSection(CNode* pNode, const SVector3& vecPoint, const SVector3& vecRayStart,
                                  const SVector3& vecRayEnd, SVector3& vecOut, float& fRadius) = 0;
    // Hand-drawn branch generators that grow on the picked node's generator, with their menu labels.
    virtual void GetSpineDestinations(CTreeModel* pModel, CNode* pPicked, std::vector<CGenerator*>& apGenerators,
                                      QStringList& astrLabels) = 0;
    // A new spine generator from the internal spine template, linked below the picked node's
    // generator and named; a radius above 0 becomes its absolute skin radius. Null, reported, on failure.
    virtual CGenerator* CreateSpineGenerator(CTreeModel* pModel, CNode* pPicked, const QString& strName,
                                             float fRadius) = 0;
    // A unique generator name from the base.
    virtual QString MakeUniqueGeneratorName(CTreeModel* pModel, const QString& strBase) = 0;
    // A new node of the generator on the picked node whose hand-drawn spine runs through the points.
    virtual void SendToGenerator(CNode* pPicked, CGenerator* pGenerator, const std::vector<SVector3>& aPoints) = 0;
};
