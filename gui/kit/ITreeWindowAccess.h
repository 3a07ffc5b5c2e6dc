#pragma once

class CTreeDocument;

// What docks and dialogs of other subsystems ask of a tree window, which they reach only as the
// active document. The tree window implements it.
class ITreeWindowAccess
{
public:
    virtual ~ITreeWindowAccess() = default;

    // The window behind a document; null for a document without one (a headless run).
    static ITreeWindowAccess* FromDocument(CTreeDocument* pDocument);

    // A camera file imported into the window ("Viewport:Camera FBX file") is loaded.
    virtual bool HasCameraFbxScene() const = 0;
    // Moves that file's scene to a timeline frame and redraws; nothing without one.
    virtual void SetFbxSceneLoaderTime(int nFrame) = 0;
};
