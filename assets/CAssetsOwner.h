#pragma once

// What the asset library tells the model that owns it. The tree model implements it; every
// default does nothing, so a library works on its own (tests, tools).
class CAssetsOwner
{
public:
    virtual ~CAssetsOwner() = default;

    // The flags say whom to tell: the generators, the root node; the third is not read.
    virtual void OnMaterialListChanged(bool bGenerators, bool bRoot, bool bUnused) {}
    // Rebuilds the mesh level-of-detail chains and hands the mesh names on, despite its name.
    virtual void OnMaterialAssetsChanged(bool bGenerators, bool bRoot, bool bUnused) {}
    virtual void OnDisplacementAssetsChanged(bool bGenerators, bool bRoot) {}
    virtual void OnMaskAssetsChanged(bool bGenerators, bool bUnused) {}
    // Sets the model's two recompute marks without telling anyone.
    virtual void MarkForRecompute() {}
};
