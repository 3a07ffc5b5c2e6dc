#pragma once

#include "assets/CAssets.h"
#include "framework/SMatrix4x4.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// What the layers below the exporters need of the FBX scene loader: mesh loading and the capture
// camera. The loader lives with the exporters, above the asset library, and installs its factory
// when the program starts; without one, FBX files cannot be read.
class CFbxSceneLoaderAPI
{
public:
    // A loader made for the file at strPath (UTF-8); never null.
    using Factory = std::unique_ptr<CFbxSceneLoaderAPI> (*)(const std::string& strPath);

    // One evaluation of the current camera: the fixed-function matrices and the lens.
    struct SCameraView
    {
        SMatrix4x4 m_matProjection;
        SMatrix4x4 m_matModelView;
        // Vertical field of view (degrees), aspect, near, far, orthographic width and height; places
        // a camera kind does not set keep what the caller put there.
        std::array<float, 6> m_afLens = {45.0f, 1.0f, 0.01f, 10.0f, 1.0f, 1.0f};
        bool m_bOrthographic = false;
    };

    virtual ~CFbxSceneLoaderAPI() = default;

    // The file could be opened and looks like FBX; the import itself may still fail.
    virtual bool IsOpen() const = 0;
    // Imports the file once; false with the loader's own message when the file is damaged, and then
    // no geometry or camera follows.
    virtual bool LoadFile() = 0;
    // Appends the scene's meshes to the level (welded vertices, triangles, instance markers); a
    // "#name" at the end of the level's Filename takes only that part of the scene.
    virtual void ExtractMesh(CAssets::SMeshLod& lod) = 0;

    // Cameras and animation, in the order the file's node tree lists them.
    virtual std::vector<std::string> GetCameraNames() const = 0;
    virtual int GetAnimStackCount() const = 0;
    virtual bool SetCurrentAnimStack(int nIndex) = 0;
    virtual bool SetCurrentCamera(const std::string& strName) = 0;
    // Clamped to the current stack's span.
    virtual void SetCurrentTime(int nFrame) = 0;
    virtual int GetStartFrame() const = 0;
    virtual int GetStopFrame() const = 0;
    // False, with the view unchanged, when no camera can be resolved.
    virtual bool EvaluateCamera(float fScale, SCameraView& view) = 0;

    // Null uninstalls.
    static void SetFactory(Factory pFactory);
    // Null while no factory is installed.
    static std::unique_ptr<CFbxSceneLoaderAPI> Make(const std::string& strPath);
};
