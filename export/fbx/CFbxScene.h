#pragma once

#include "export/fbx/SFbxMatrix.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CFbxRecordWriter;

// One property of an object's property list: name, type, label, flags and its values.
struct SFbxProperty
{
    enum EKind
    {
        None,
        Int,
        Long,
        Double,
        Vector,
        String
    };

    std::string m_strName;
    std::string m_strType;
    std::string m_strLabel;
    std::string m_strFlags;
    EKind m_eKind = None;
    std::int64_t m_nValue = 0;
    std::array<double, 3> m_adValues = {};
    std::string m_strValue;
};

// One object of the scene: a record under "Objects" with its id, name, class and subclass, its
// property list and the records that are its own (written by a callback when the file is written,
// so large arrays go straight into the output).
struct SFbxObject
{
    std::int64_t m_nId = 0;
    // The record name: "Model", "Geometry", "NodeAttribute", "Material", ...
    std::string m_strType;
    std::string m_strName;
    // The name class after the name's separator: "Model", "Geometry", "SubDeformer", ...
    std::string m_strClass;
    std::string m_strSubClass;
    std::vector<SFbxProperty> m_aProperties;
    // Records written before the property list (a "Version" and the like) and after it.
    std::function<void(CFbxRecordWriter&)> m_fnHead;
    std::function<void(CFbxRecordWriter&)> m_fnBody;

    // Models only: the node transform and the hierarchy.
    std::array<double, 3> m_adTranslation = {0, 0, 0};
    std::array<double, 3> m_adRotation = {0, 0, 0};
    std::array<double, 3> m_adScaling = {1, 1, 1};
    SFbxObject* m_pParent = nullptr;
    std::vector<SFbxObject*> m_apMaterials;
    bool m_bHasAttribute = false;

    // Adds or replaces a property of that name.
    SFbxProperty& SetProperty(const std::string& strName, const std::string& strType, const std::string& strLabel,
                              const std::string& strFlags);
    void SetInt(const std::string& strName, const std::string& strType, const std::string& strLabel, std::int64_t nValue,
                const std::string& strFlags = "");
    void SetDouble(const std::string& strName, const std::string& strType, const std::string& strLabel, double dValue,
                   const std::string& strFlags = "");
    void SetVector(const std::string& strName, const std::string& strType, const std::string& strLabel, double x,
                   double y, double z, const std::string& strFlags = "");
    void SetString(const std::string& strName, const std::string& strType, const std::string& strLabel,
                   const std::string& strValue, const std::string& strFlags = "");
};

// An FBX scene built in memory and written as one binary file: objects with ids, their property
// lists and connections, the node hierarchy, global settings (axes, unit, time), scene information
// and the axis conversion of the whole scene.
class CFbxScene
{
public:
    // Axis systems: the signed up, front and right ("coord") axes, 0 = X, 1 = Y, 2 = Z.
    struct SAxisSystem
    {
        int m_nUp = 2, m_nUpSign = 1;
        int m_nFront = 1, m_nFrontSign = -1;
        int m_nCoord = 0, m_nCoordSign = 1;
    };
    static SAxisSystem ZUpRightHanded() { return SAxisSystem{2, 1, 1, -1, 0, 1}; }
    static SAxisSystem YUpRightHanded() { return SAxisSystem{1, 1, 2, 1, 0, 1}; }
    static SAxisSystem YUpLeftHanded() { return SAxisSystem{1, 1, 2, 1, 0, -1}; }

    struct SSceneInfo
    {
        std::string m_strApplicationName;
        std::string m_strApplicationVersion;
        std::string m_strFileName;
        std::string m_strKeywords;
        std::string m_strComment;
    };

    CFbxScene();

    // ---- Objects ----
    SFbxObject& AddObject(const std::string& strType, const std::string& strClass, const std::string& strName,
                          const std::string& strSubClass);
    // A node under a parent node, or under the scene's root when the parent is null.
    SFbxObject& AddModel(const std::string& strName, const std::string& strSubClass, SFbxObject* pParent);
    void SetAttribute(SFbxObject& model, const SFbxObject& attribute);
    // Returns the material's index on the node, the order of its connection.
    int AddMaterial(SFbxObject& model, SFbxObject& material);
    void Connect(const SFbxObject& source, const SFbxObject& destination);
    void ConnectProperty(const SFbxObject& source, const SFbxObject& destination, const std::string& strProperty);

    // ---- Transforms ----
    static SFbxMatrix LocalMatrix(const SFbxObject& model);
    static SFbxMatrix GlobalMatrix(const SFbxObject& model);

    // ---- Settings ----
    void SetAxisSystem(const SAxisSystem& axes) { m_axes = axes; }
    // Centimetres per unit of the file.
    void SetUnitScaleFactor(double dCentimetres) { m_dUnitScaleFactor = dCentimetres; }
    // -1 leaves the mode at its default.
    void SetTimeMode(int nMode, double dCustomFrameRate);
    void SetSceneInfo(const SSceneInfo& info) { m_sceneInfo = info; }
    // Re-orients the nodes under the scene's root so that the scene reads the same in the target
    // system, and declares the target. A change of handedness mirrors the right axis.
    void ConvertAxisSystem(const SAxisSystem& target);

    // Writes the whole file into the writer (version from the writer) and finishes it.
    void Write(CFbxRecordWriter& writer) const;

    // An object name with its class, as binary files store it: "name", 0x00, 0x01, "class".
    static std::string ClassName(const std::string& strName, const std::string& strClass);

private:
    void WriteHeaderExtension(CFbxRecordWriter& writer) const;
    void WriteGlobalSettings(CFbxRecordWriter& writer) const;
    void WriteDefinitions(CFbxRecordWriter& writer) const;
    static void WriteProperties(CFbxRecordWriter& writer, const std::vector<SFbxProperty>& aProperties);

    struct SConnection
    {
        std::int64_t m_nSource;
        std::int64_t m_nDestination;
        std::string m_strProperty;
    };

    // A deque keeps the objects where they are while more are added.
    std::deque<SFbxObject> m_aObjects;
    std::vector<SFbxObject*> m_apRootModels;
    std::vector<SConnection> m_aConnections;
    std::int64_t m_nNextId = 1000000;
    SAxisSystem m_axes;
    double m_dUnitScaleFactor = 1.0;
    int m_nTimeMode = -1;
    double m_dCustomFrameRate = -1.0;
    SSceneInfo m_sceneInfo;
};
