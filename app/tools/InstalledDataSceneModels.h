#pragma once

#include <QString>

class QImage;

// The small pictures the viewport draws for scene objects, made by the program itself: the force
// models and their indicator arrows ("Force Models/"), the wind fan, the light and its parts and
// the capture-camera icons ("Scene Objects/"), the projector icon, and the textures they wear
// ("FanMap.dds", "LightMap.dds", the "_AO.png" shading pictures) with the mesh helpers' dot icons,
// and the light's three-colour ambient map ("ambient3color.exr").
// strFolder is the app_data folder. False after printing which file could not be written.
bool WriteSceneObjectModels(const QString& strFolder);

// "grid.obj": the flat grid a decal lays onto its parent when its mesh is missing, a unit square in
// the XZ plane facing +Y in 8 x 8 quads with texture coordinates over it. strFolder is the app_data
// folder. False after printing that it could not be written.
bool WriteDecalGrid(const QString& strFolder);

// The picture as a DDS file, written by the texture writer; false when it cannot be written.
bool WriteDdsImage(const QImage& image, const QString& strPath);
