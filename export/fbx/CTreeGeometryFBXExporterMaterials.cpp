/*
 * Turns the tree's materials into phong objects with up to three file textures and records them by
 * id in m_mapMaterials. CreateMaterials sets the common defaults first and then overrides the
 * colour and attaches the maps. It has to run before the nodes are written, because BuildPolygons
 * looks materials up in that map and relies on the fallback stored under -1.
 */
#include "export/fbx/CTreeGeometryFBXExporter.h"

#include "export/fbx/CFbxRecordWriter.h"
#include "export/fbx/CFbxScene.h"
#include "geometry/CTreeGeometry.h"

// Material properties every reader finds on the object itself, with the usual defaults.
void CTreeGeometryFBXExporter::SetPhongDefaults(SFbxObject& material)
{
    // These are starting values: CreateMaterials overwrites DiffuseColor after this call, so the
    // order of the two matters.
    material.SetVector("EmissiveColor", "Color", "", 0, 0, 0, "A");
    material.SetDouble("EmissiveFactor", "Number", "", 1.0, "A");
    material.SetVector("AmbientColor", "Color", "", 0.2, 0.2, 0.2, "A");
    material.SetDouble("AmbientFactor", "Number", "", 1.0, "A");
    material.SetVector("DiffuseColor", "Color", "", 0.8, 0.8, 0.8, "A");
    material.SetDouble("DiffuseFactor", "Number", "", 1.0, "A");
    material.SetVector("TransparentColor", "Color", "", 0, 0, 0, "A");
    material.SetDouble("TransparencyFactor", "Number", "", 0.0, "A");
    material.SetVector("SpecularColor", "Color", "", 0.2, 0.2, 0.2, "A");
    material.SetDouble("SpecularFactor", "Number", "", 1.0, "A");
    material.SetDouble("ShininessExponent", "Number", "", 20.0, "A");
    material.SetDouble("Opacity", "double", "Number", 1.0);
    // Runs with the writer it is given and captures nothing, so it does not depend on how long the
    // material's source data lives.
    material.m_fnHead = [](CFbxRecordWriter& w)
    {
        w.BeginRecord("Version");
        w.AddInt32(102);
        w.EndRecord();
        w.BeginRecord("ShadingModel");
        w.AddString("phong");
        w.EndRecord();
        w.BeginRecord("MultiLayer");
        w.AddInt32(0);
        w.EndRecord();
    };
}

// A file texture on the first UV set, connected to one property of the material.
void CTreeGeometryFBXExporter::AddFileTexture(SFbxObject& material, const std::string& strName,
                                              const std::string& strFile, const std::string& strProperty)
{
    CFbxScene& scene = *m_pScene;
    SFbxObject& texture = scene.AddObject("Texture", "Texture", strName, "");
    // The name WriteMesh gives to its first UV layer; a change in one place has to be made in the
    // other.
    texture.SetString("UVSet", "KString", "", "uv0");
    texture.SetInt("UseMaterial", "bool", "", 1);
    texture.SetInt("CurrentMappingType", "enum", "", 0);
    // 4 lays the map over the material's colour; 1 would add it.
    texture.SetInt("CurrentTextureBlendMode", "enum", "", 4);
    texture.SetInt("PremultiplyAlpha", "bool", "", 0);
    texture.SetInt("UVSwap", "bool", "", 0);
    const std::string strClassName = CFbxScene::ClassName(strName, "Texture");
    // The name is captured by value because the callback can run after this method has returned
    // and its reference parameters are gone. The same holds for the file name in the body below.
    texture.m_fnHead = [strClassName](CFbxRecordWriter& w)
    {
        w.BeginRecord("Type");
        w.AddString("TextureVideoClip");
        w.EndRecord();
        w.BeginRecord("Version");
        w.AddInt32(202);
        w.EndRecord();
        w.BeginRecord("TextureName");
        w.AddString(strClassName);
        w.EndRecord();
    };
    texture.m_fnBody = [strFile](CFbxRecordWriter& w)
    {
        // The material's file name goes unchanged into both records, whether it is relative or
        // absolute.
        w.BeginRecord("FileName");
        w.AddString(strFile);
        w.EndRecord();
        w.BeginRecord("RelativeFilename");
        w.AddString(strFile);
        w.EndRecord();
        w.BeginRecord("ModelUVTranslation");
        w.AddDouble(0.0);
        w.AddDouble(0.0);
        w.EndRecord();
        w.BeginRecord("ModelUVScaling");
        w.AddDouble(1.0);
        w.AddDouble(1.0);
        w.EndRecord();
        w.BeginRecord("Texture_Alpha_Source");
        w.AddString("None");
        w.EndRecord();
        w.BeginRecord("Cropping");
        for (int i = 0; i < 4; ++i)
            w.AddInt32(0);
        w.EndRecord();
    };
    scene.ConnectProperty(texture, material, strProperty);
}

// Ids of the tree's materials become keys of m_mapMaterials, which faces and leaf batches use
// later to find their phong object.
void CTreeGeometryFBXExporter::CreateMaterials()
{
    // The two arrays and Maps share one index, so their order must stay the same. For a material
    // "Bark" with a file in slot 2, the texture is "Bark_Normal" and drives NormalMap.
    static const char* const apszSlots[] = {"Color", "Opacity", "Normal"};
    static const char* const apszProperties[] = {"DiffuseColor", "TransparentColor", "NormalMap"};
    for (const auto& [nId, material] : m_pGeometry->m_mapMaterials)
    {
        SFbxObject& phong = m_pScene->AddObject("Material", "Material", material.Name, "");
        SetPhongDefaults(phong);
        // A slot without a file has nothing to point a texture at.
        auto HasTexture = [&](int nSlot)
        { return material.Maps[nSlot].TexEnabled && !material.Maps[nSlot].TexFilename.empty(); };
        const auto& color = material.Maps[0];
        // White under a map keeps the material's own colour from tinting the picture in a reader
        // that multiplies the two. Without a map the colour itself is written.
        if (HasTexture(0))
            phong.SetVector("DiffuseColor", "Color", "", 1.0, 1.0, 1.0, "A");
        else
            phong.SetVector("DiffuseColor", "Color", "", double(color.ColorX), double(color.ColorY),
                            double(color.ColorZ), "A");
        for (int nSlot = 0; nSlot < 3; ++nSlot)
            if (HasTexture(nSlot))
                AddFileTexture(phong, material.Name + "_" + apszSlots[nSlot], material.Maps[nSlot].TexFilename,
                               apszProperties[nSlot]);
        // Keeps a pointer to an object of the scene, which must therefore hold its objects in
        // place while more are added.
        m_mapMaterials[nId] = &phong;
    }
    // Made even if the tree has no materials, so a face with an unknown id still finds something
    // to use.
    SFbxObject& fallback = m_pScene->AddObject("Material", "Material", "Default", "");
    SetPhongDefaults(fallback);
    m_mapMaterials[-1] = &fallback;
}
