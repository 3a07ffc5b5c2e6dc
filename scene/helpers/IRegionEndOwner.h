#pragma once

struct SVector3;
class ZelDisplayObject;
class ZelPropertyContainer;

// The node whose region ends topology helpers stand for (the mesh converter): it hears of their
// moves and answers where an end may lie on its parent's mesh.
class IRegionEndOwner
{
public:
    virtual void SetRegionEnd(int nIndex, const SVector3& vecPosition) = 0;
    // Puts the helper of the end back on the end's place and frame.
    virtual void RefreshRegionEndHelper(int nIndex) = 0;
    // The helper of the end is going away.
    virtual void ReleaseRegionEndHelper(int nIndex) = 0;
    virtual bool IsRegionEndShown(int nIndex) const = 0;
    // The end snapped onto the parent mesh; false when it cannot be.
    virtual bool SnapRegionEnd(int nIndex, SVector3& vecSnapped) = 0;
    // Where the ray meets the parent mesh.
    virtual bool ProjectOntoParentMesh(const SVector3& vecStart, const SVector3& vecDirection, SVector3& vecHit) = 0;
    // The owner itself or the mesh node of its parent: the objects a fast placement may land on.
    virtual bool IsRegionSurface(const ZelDisplayObject* pObject) const = 0;
    // The object whose saved data hold the ends: the helpers' undo steps record it.
    virtual ZelPropertyContainer* GetRegionEndRecord() = 0;

protected:
    ~IRegionEndOwner() = default;
};
