#pragma once

class CGenerator;
class CNode;
class CTreeModel;
struct SCameraView;
struct SMatrix4x4;

// What the tree model asks of its drawing: the viewport's programs, the draw passes, picking and
// materials. The model sits below OpenGL; a renderer above it implements this and attaches itself
// to the model it draws.
class IModelRenderer
{
public:
    virtual ~IModelRenderer() = default;

    // Builds every program of the model's render mode; false only when a compile failed in a run
    // that cannot ask anyone.
    virtual bool LoadShaders() = 0;
    // The main pass, then the overlay pass of one view.
    virtual void Draw(const SCameraView& view, bool bOverlayPass) = 0;
    // The generator and node under pixel (x, y) of the view; false when nothing is there.
    virtual bool PickAt(CGenerator*& pGenerator, CNode*& pNode, const SCameraView& view, int x, int y, bool bExact,
                        bool bFiltered) = 0;
    // Makes a library material current for drawing and answers its colour.
    virtual void BindMaterial(int nMaterialId, float afColor[4]) = 0;

    // Other drawings with the model's programs: each fills the constants its program reads, with
    // the camera of the current fixed-function matrices, and leaves the program bound.
    virtual void UseMeshProgram(int nMaterialId, const SMatrix4x4& matObject, bool bSolid, const float afColor[4]) = 0;
    virtual void UseMaterialPreviewProgram(int nMaterialId, const float afEye[3]) = 0;
    virtual void UseTexturePreviewProgram() = 0;
    // The ground's program, which shadows it from the light's map; false leaves drawing to the
    // fixed pipeline. Vertex colours go to attribute 11.
    virtual bool UseGroundProgram() { return false; }
    // The current colour of drawing and of the shared constants.
    virtual void SetColor(const float afColor[4]) = 0;
    // The scene light's three colours and its intensity, as the programs read them.
    virtual void SetLightParameters(const float afColorA[4], const float afColorB[4], const float afColorC[4],
                                    int nIntensity) = 0;
    // The program of geometry class nClass: depth, solid or the render mode's, in that preference.
    virtual void UseGeometryProgram(int nClass, bool bDepthPass, bool bSolidA, bool bSolidB) = 0;
};
