#pragma once

struct SMatrix3x3;
struct SMatrix4x4;
struct SVector3;
class ZelPropertyContainer;

// What an anchor helper needs of the node whose anchor values it edits. Nodes provide it.
class IAnchorSubject
{
public:
    // Where the node stands and the frame its anchor offset and rotation are expressed in.
    virtual SVector3 GetAnchorPosition() const = 0;
    virtual SMatrix3x3 GetAnchorPlacementFrame() const = 0;
    // The node's own orientation, which the anchor shows.
    virtual SMatrix3x3 GetAnchorOrientation() const = 0;
    // Holds "Common:Anchor:X" and the other anchor values.
    virtual ZelPropertyContainer* GetAnchorProperties() = 0;
    // The node must be placed again; a stitch takes its parent along.
    virtual void InvalidateForAnchor() = 0;
    virtual bool IsAnchorStitch() const = 0;
    // Start and zone nodes turn their anchor rotation a quarter about z.
    virtual bool TurnsAnchorQuarter() const = 0;
    // The placement of the node's parent multiplied into the matrix.
    virtual void GetAnchorParentMatrix(SMatrix4x4& matOut) const = 0;
    // A stitch places itself on the clicked point as seen along the view direction.
    virtual void ApplyAnchorToNode(const SVector3& vecPoint, const SVector3& vecViewDirection) = 0;
    // The node or its generator is selected: the anchor's centre is then highlighted.
    virtual bool IsAnchorSubjectSelected() const { return false; }

protected:
    ~IAnchorSubject() = default;
};
