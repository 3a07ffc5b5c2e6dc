#pragma once

struct SVector3;

// The vertex edits of one node as the edit helper drives them: the selected vertices move and turn
// with the helper.
class IVertexEditTarget
{
public:
    // Records the undo step of the move about to start.
    virtual void CommitMove() = 0;
    // The move so far: a translation and a rotation (axis, degrees) since the drag began.
    virtual void BeginMove(const SVector3& vecTranslation, const SVector3& vecAxis, float fAngle) = 0;

protected:
    ~IVertexEditTarget() = default;
};
