/*
 * Collects a scene as a flat list of objects plus links between their ids, then writes it as an
 * FBX record tree through CFbxRecordWriter. Model hierarchy is kept as parent pointers and a list
 * of root models, while other links go straight into the connection list. ConvertAxisSystem
 * rewrites the transforms of the root models present at that moment, so it belongs after the
 * models are placed and before Write. Write reads the collected state without changing it, lets
 * objects add their own records through callbacks, and finishes the writer.
 */
#include "export/fbx/CFbxScene.h"

#include "export/fbx/CFbxRecordWriter.h"

#include <algorithm>
#include <cmath>

namespace
{
// The fixed creation time of every file and the file id derived from it.
constexpr char kszFbxCreationTime[] = "1970-01-01 10:00:00:000";
constexpr unsigned char kauFbxFileId[16] = {0x28, 0xB3, 0x2A, 0xEB, 0xB6, 0x24, 0xCC, 0xC2,
                                            0xBF, 0xC8, 0xB0, 0x2A, 0xA9, 0x2B, 0xFC, 0xF1};

// Columns: the signed right, up and front vectors of a system.
SFbxMatrix AxisBasis(const CFbxScene::SAxisSystem& axes)
{
    // The three axis indices must differ, or two columns become parallel and the matrix has no
    // inverse. With right +0, up +2 and front -1 the columns are (1,0,0), (0,0,1) and (0,-1,0).
    SFbxMatrix basis;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            basis.At(r, c) = 0.0;
    basis.At(axes.m_nCoord, 0) = axes.m_nCoordSign;
    basis.At(axes.m_nUp, 1) = axes.m_nUpSign;
    basis.At(axes.m_nFront, 2) = axes.m_nFrontSign;
    return basis;
}

// Covers only the upper-left 3x3 part; a negative result means the matrix mirrors, which no
// rotation can express.
double Determinant3(const SFbxMatrix& m)
{
    return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
           m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
           m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

// Ended without the container flag, so this leaf record carries no nested list.
void WriteIntRecord(CFbxRecordWriter& writer, const char* pName, std::int32_t nValue)
{
    writer.BeginRecord(pName);
    writer.AddInt32(nValue);
    writer.EndRecord();
}

void WriteStringRecord(CFbxRecordWriter& writer, const char* pName, const std::string& strValue)
{
    writer.BeginRecord(pName);
    writer.AddString(strValue);
    writer.EndRecord();
}
} // namespace

// Names are unique within an object: setting one again resets the entry completely but keeps its
// place in the file order. The returned reference holds only until another property is added, as
// the vector may then move its elements.
SFbxProperty& SFbxObject::SetProperty(const std::string& strName, const std::string& strType,
                                      const std::string& strLabel, const std::string& strFlags)
{
    auto it = std::find_if(m_aProperties.begin(), m_aProperties.end(),
                           [&](const SFbxProperty& p) { return p.m_strName == strName; });
    if (it == m_aProperties.end())
    {
        m_aProperties.emplace_back();
        it = m_aProperties.end() - 1;
    }
    *it = SFbxProperty();
    it->m_strName = strName;
    it->m_strType = strType;
    it->m_strLabel = strLabel;
    it->m_strFlags = strFlags;
    return *it;
}

// The type string decides the width in the file. TimeSpanStop in WriteGlobalSettings is
// 46186158000, far above the 32-bit maximum of 2147483647, and survives only because its type is
// KTime.
void SFbxObject::SetInt(const std::string& strName, const std::string& strType, const std::string& strLabel,
                        std::int64_t nValue, const std::string& strFlags)
{
    SFbxProperty& p = SetProperty(strName, strType, strLabel, strFlags);
    // Times and 64-bit numbers are written as such; every other integer as a 32-bit one.
    p.m_eKind = (strType == "KTime" || strType == "ULongLong") ? SFbxProperty::Long : SFbxProperty::Int;
    p.m_nValue = nValue;
}

void SFbxObject::SetDouble(const std::string& strName, const std::string& strType, const std::string& strLabel,
                           double dValue, const std::string& strFlags)
{
    SFbxProperty& p = SetProperty(strName, strType, strLabel, strFlags);
    p.m_eKind = SFbxProperty::Double;
    // A Double uses the first slot alone; WriteProperties ignores the other two.
    p.m_adValues[0] = dValue;
}

void SFbxObject::SetVector(const std::string& strName, const std::string& strType, const std::string& strLabel,
                           double x, double y, double z, const std::string& strFlags)
{
    SFbxProperty& p = SetProperty(strName, strType, strLabel, strFlags);
    p.m_eKind = SFbxProperty::Vector;
    p.m_adValues = {x, y, z};
}

void SFbxObject::SetString(const std::string& strName, const std::string& strType, const std::string& strLabel,
                           const std::string& strValue, const std::string& strFlags)
{
    SFbxProperty& p = SetProperty(strName, strType, strLabel, strFlags);
    p.m_eKind = SFbxProperty::String;
    p.m_strValue = strValue;
}

CFbxScene::CFbxScene() = default;

// Joins name and class with the bytes 0 and 1, so "GlobalInfo" and "SceneInfo" give 10 + 2 + 9 =
// 21 bytes. The separators are pushed one by one because appending them as a C string would stop
// at the zero. AddString stores an explicit length, so the embedded zero reaches the file.
std::string CFbxScene::ClassName(const std::string& strName, const std::string& strClass)
{
    std::string strResult = strName;
    strResult.push_back('\0');
    strResult.push_back('\x01');
    strResult += strClass;
    return strResult;
}

// Ids tie the connections together and come from one counter, so no two objects share one. Id 0
// stands for the root node in Write and must not be handed out here. Callers and other objects
// hold the address of the new element, so m_aObjects has to be a container that does not move its
// elements when it grows.
SFbxObject& CFbxScene::AddObject(const std::string& strType, const std::string& strClass, const std::string& strName,
                                 const std::string& strSubClass)
{
    SFbxObject& object = m_aObjects.emplace_back();
    object.m_nId = m_nNextId++;
    object.m_strType = strType;
    object.m_strClass = strClass;
    object.m_strName = strName;
    object.m_strSubClass = strSubClass;
    return object;
}

// The parent link is not added to m_aConnections; Write derives it from m_pParent or the root
// list. Changing m_pParent afterwards would leave m_apRootModels out of step.
SFbxObject& CFbxScene::AddModel(const std::string& strName, const std::string& strSubClass, SFbxObject* pParent)
{
    SFbxObject& model = AddObject("Model", "Model", strName, strSubClass);
    model.m_pParent = pParent;
    if (pParent == nullptr)
        m_apRootModels.push_back(&model);
    return model;
}

// The flag makes Write emit 0 instead of -1 as DefaultAttributeIndex. Nothing checks for repeats,
// so a second call adds a second connection.
void CFbxScene::SetAttribute(SFbxObject& model, const SFbxObject& attribute)
{
    model.m_bHasAttribute = true;
    Connect(attribute, model);
}

// Returns the material's slot on this model. Adding A, B and then A again gives 0, 1 and 0, with
// only two connections. Slot and connection are appended together, so the connections of one model
// appear in the file in slot order.
int CFbxScene::AddMaterial(SFbxObject& model, SFbxObject& material)
{
    const auto it = std::find(model.m_apMaterials.begin(), model.m_apMaterials.end(), &material);
    if (it != model.m_apMaterials.end())
        return int(it - model.m_apMaterials.begin());
    model.m_apMaterials.push_back(&material);
    Connect(material, model);
    return int(model.m_apMaterials.size()) - 1;
}

void CFbxScene::Connect(const SFbxObject& source, const SFbxObject& destination)
{
    m_aConnections.push_back({source.m_nId, destination.m_nId, std::string()});
}

// An empty property name is indistinguishable from a plain Connect, and Write then emits an "OO"
// link.
void CFbxScene::ConnectProperty(const SFbxObject& source, const SFbxObject& destination,
                                const std::string& strProperty)
{
    m_aConnections.push_back({source.m_nId, destination.m_nId, strProperty});
}

SFbxMatrix CFbxScene::LocalMatrix(const SFbxObject& model)
{
    return SFbxMatrix::FromTransform(model.m_adTranslation, model.m_adRotation, model.m_adScaling);
}

// Each ancestor is multiplied on the left, giving root * ... * parent * local. The parent chain
// must end in null, as a cycle would never terminate.
SFbxMatrix CFbxScene::GlobalMatrix(const SFbxObject& model)
{
    SFbxMatrix global = LocalMatrix(model);
    for (const SFbxObject* pParent = model.m_pParent; pParent != nullptr; pParent = pParent->m_pParent)
        global = LocalMatrix(*pParent) * global;
    return global;
}

// The custom rate reaches the file only with mode 14; for other modes WriteGlobalSettings writes
// -1, and a negative mode is written as 0.
void CFbxScene::SetTimeMode(int nMode, double dCustomFrameRate)
{
    m_nTimeMode = nMode;
    m_dCustomFrameRate = dCustomFrameRate;
}

// Only root models change, since their children inherit the conversion through GlobalMatrix. From
// right +0, up +1, front +2 to right +0, up +2, front -1, a translation of (1, 2, 3) becomes (1,
// -3, 2).
void CFbxScene::ConvertAxisSystem(const SAxisSystem& target)
{
    // C maps the current system's right, up and front vectors onto the target's.
    const SFbxMatrix conversion = AxisBasis(target) * AxisBasis(m_axes).Inverse();
    // Changing the sign of a single axis is enough to mirror: flipping only the front sign from +2
    // to -2 gives diag(1, 1, -1) with determinant -1.
    const bool bMirror = Determinant3(conversion) < 0.0;
    for (SFbxObject* pModel : m_apRootModels)
    {
        const SFbxMatrix local = LocalMatrix(*pModel);
        // Built with unit scaling and no translation, so EulerDegrees below receives a pure
        // rotation; the model's scaling is kept in its own field.
        SFbxMatrix rotation = conversion * SFbxMatrix::FromTransform({0, 0, 0}, pModel->m_adRotation, {1, 1, 1});
        if (bMirror)
            for (int r = 0; r < 3; ++r)
                rotation.At(r, 0) = -rotation.At(r, 0);
        // The translation is turned by the 3x3 part of the conversion only, because both systems
        // share the same origin.
        std::array<double, 3> adTranslation = {};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                adTranslation[std::size_t(r)] += conversion.At(r, c) * local.At(c, 3);
        pModel->m_adTranslation = adTranslation;
        pModel->m_adRotation = rotation.EulerDegrees();
        // Undoes the column flip above. With F = diag(-1, 1, 1) the result is (C*R*F)*(F*S), which
        // equals C*R*S, so the mirroring moves into the x scale and the rotation stays a proper
        // one.
        if (bMirror)
            pModel->m_adScaling[0] = -pModel->m_adScaling[0];
    }
    // WriteGlobalSettings writes these axes and the next conversion starts from them, so
    // converting to the same target again leaves the models as they are, apart from rounding.
    m_axes = target;
}

// A property is a "P" record of four strings (name, type, label, flags) followed by its value. The
// list is ended as a container, so an empty one still gets its nested list.
void CFbxScene::WriteProperties(CFbxRecordWriter& writer, const std::vector<SFbxProperty>& aProperties)
{
    writer.BeginRecord("Properties70");
    for (const SFbxProperty& p : aProperties)
    {
        writer.BeginRecord("P");
        writer.AddString(p.m_strName);
        writer.AddString(p.m_strType);
        writer.AddString(p.m_strLabel);
        writer.AddString(p.m_strFlags);
        switch (p.m_eKind)
        {
        case SFbxProperty::Int:
            // Narrowed to 32 bits, so larger values need one of the types that SetInt stores as
            // Long.
            writer.AddInt32(std::int32_t(p.m_nValue));
            break;
        case SFbxProperty::Long:
            writer.AddInt64(p.m_nValue);
            break;
        case SFbxProperty::Double:
            writer.AddDouble(p.m_adValues[0]);
            break;
        case SFbxProperty::Vector:
            for (double d : p.m_adValues)
                writer.AddDouble(d);
            break;
        case SFbxProperty::String:
            writer.AddString(p.m_strValue);
            break;
        // Compound headings such as "Original" have nothing after the four strings; their members
        // follow as separate entries named "Original|...".
        case SFbxProperty::None:
            break;
        }
        writer.EndRecord();
    }
    writer.EndRecord(true);
}

void CFbxScene::WriteHeaderExtension(CFbxRecordWriter& writer) const
{
    writer.BeginRecord("FBXHeaderExtension");
    WriteIntRecord(writer, "FBXHeaderVersion", 1003);
    WriteIntRecord(writer, "FBXVersion", std::int32_t(writer.GetVersion()));
    WriteIntRecord(writer, "EncryptionType", 0);
    writer.BeginRecord("CreationTimeStamp");
    WriteIntRecord(writer, "Version", 1000);
    // Repeats kszFbxCreationTime field by field, so the two must change together, along with the
    // file id and the writer's footer id that belong to that time. The first pair is spelled out
    // because the element type of the list is deduced from it.
    for (const auto& [pName, nValue] : {std::pair<const char*, int>{"Year", 1970}, {"Month", 1}, {"Day", 1},
                                        {"Hour", 10}, {"Minute", 0}, {"Second", 0}, {"Millisecond", 0}})
        WriteIntRecord(writer, pName, nValue);
    writer.EndRecord(true);
    WriteStringRecord(writer, "Creator", m_sceneInfo.m_strApplicationName + " " + m_sceneInfo.m_strApplicationVersion);
    writer.BeginRecord("SceneInfo");
    writer.AddString(ClassName("GlobalInfo", "SceneInfo"));
    writer.AddString("UserData");
    WriteStringRecord(writer, "Type", "UserData");
    WriteIntRecord(writer, "Version", 100);
    writer.BeginRecord("MetaData");
    WriteIntRecord(writer, "Version", 100);
    for (const char* pName : {"Title", "Subject", "Author"})
        WriteStringRecord(writer, pName, std::string());
    WriteStringRecord(writer, "Keywords", m_sceneInfo.m_strKeywords);
    WriteStringRecord(writer, "Revision", std::string());
    WriteStringRecord(writer, "Comment", m_sceneInfo.m_strComment);
    writer.EndRecord(true);
    // A temporary used only to build a property list; it never joins m_aObjects, so it takes no id
    // and is not counted in the definitions.
    SFbxObject info;
    info.SetString("DocumentUrl", "KString", "Url", m_sceneInfo.m_strFileName);
    info.SetString("SrcDocumentUrl", "KString", "Url", m_sceneInfo.m_strFileName);
    info.SetProperty("Original", "Compound", "", "");
    info.SetString("Original|ApplicationName", "KString", "", m_sceneInfo.m_strApplicationName);
    info.SetString("Original|ApplicationVersion", "KString", "", m_sceneInfo.m_strApplicationVersion);
    // Without a file name this entry is left out, while the two URL properties above are still
    // written as empty strings.
    if (!m_sceneInfo.m_strFileName.empty())
        info.SetString("Original|FileName", "KString", "", m_sceneInfo.m_strFileName);
    info.SetProperty("LastSaved", "Compound", "", "");
    info.SetString("LastSaved|ApplicationName", "KString", "", m_sceneInfo.m_strApplicationName);
    info.SetString("LastSaved|ApplicationVersion", "KString", "", m_sceneInfo.m_strApplicationVersion);
    WriteProperties(writer, info.m_aProperties);
    // Ends SceneInfo; the next call ends FBXHeaderExtension, so FileId, CreationTime and the
    // second Creator are top-level records.
    writer.EndRecord(true);
    writer.EndRecord(true);

    writer.BeginRecord("FileId");
    writer.AddRaw(kauFbxFileId, sizeof(kauFbxFileId));
    writer.EndRecord();
    WriteStringRecord(writer, "CreationTime", kszFbxCreationTime);
    WriteStringRecord(writer, "Creator", m_sceneInfo.m_strApplicationName + " " + m_sceneInfo.m_strApplicationVersion);
}

// The axes are those in force after the last ConvertAxisSystem, in the "Original" entries too,
// because the axes before a conversion are not kept.
void CFbxScene::WriteGlobalSettings(CFbxRecordWriter& writer) const
{
    writer.BeginRecord("GlobalSettings");
    WriteIntRecord(writer, "Version", 1000);
    SFbxObject settings;
    settings.SetInt("UpAxis", "int", "Integer", m_axes.m_nUp);
    settings.SetInt("UpAxisSign", "int", "Integer", m_axes.m_nUpSign);
    settings.SetInt("FrontAxis", "int", "Integer", m_axes.m_nFront);
    settings.SetInt("FrontAxisSign", "int", "Integer", m_axes.m_nFrontSign);
    settings.SetInt("CoordAxis", "int", "Integer", m_axes.m_nCoord);
    settings.SetInt("CoordAxisSign", "int", "Integer", m_axes.m_nCoordSign);
    settings.SetInt("OriginalUpAxis", "int", "Integer", m_axes.m_nUp);
    settings.SetInt("OriginalUpAxisSign", "int", "Integer", m_axes.m_nUpSign);
    settings.SetDouble("UnitScaleFactor", "double", "Number", m_dUnitScaleFactor);
    settings.SetDouble("OriginalUnitScaleFactor", "double", "Number", m_dUnitScaleFactor);
    settings.SetVector("AmbientColor", "ColorRGB", "Color", 0, 0, 0);
    settings.SetString("DefaultCamera", "KString", "", "Producer Perspective");
    settings.SetInt("TimeMode", "enum", "", m_nTimeMode >= 0 ? m_nTimeMode : 0);
    settings.SetInt("TimeProtocol", "enum", "", 2);
    settings.SetInt("SnapOnFrameMode", "enum", "", 0);
    settings.SetInt("TimeSpanStart", "KTime", "Time", 0);
    settings.SetInt("TimeSpanStop", "KTime", "Time", 46186158000LL);
    settings.SetDouble("CustomFrameRate", "double", "Number", m_nTimeMode == 14 ? m_dCustomFrameRate : -1.0);
    settings.SetProperty("TimeMarker", "Compound", "", "");
    settings.SetInt("CurrentTimeMarker", "int", "Integer", -1);
    WriteProperties(writer, settings.m_aProperties);
    writer.EndRecord(true);
}

void CFbxScene::WriteDefinitions(CFbxRecordWriter& writer) const
{
    // A vector rather than a map, so types are listed in the order they first appear among the
    // objects and the output is the same for the same scene.
    std::vector<std::pair<std::string, int>> aCounts;
    for (const SFbxObject& object : m_aObjects)
    {
        auto it = std::find_if(aCounts.begin(), aCounts.end(), [&](const auto& p) { return p.first == object.m_strType; });
        if (it == aCounts.end())
            aCounts.emplace_back(object.m_strType, 1);
        else
            ++it->second;
    }
    writer.BeginRecord("Definitions");
    WriteIntRecord(writer, "Version", 100);
    // The extra one is GlobalSettings, which is not in m_aObjects. Three models and two objects of
    // another type give a total of 6, split into counts of 1, 3 and 2.
    WriteIntRecord(writer, "Count", std::int32_t(m_aObjects.size() + 1));
    writer.BeginRecord("ObjectType");
    writer.AddString("GlobalSettings");
    WriteIntRecord(writer, "Count", 1);
    writer.EndRecord(true);
    for (const auto& [strType, nCount] : aCounts)
    {
        writer.BeginRecord("ObjectType");
        writer.AddString(strType);
        WriteIntRecord(writer, "Count", nCount);
        writer.EndRecord(true);
    }
    writer.EndRecord(true);
}

// Expects a writer that holds just its file header, since the sections are top-level records and
// the writer is finished at the end.
void CFbxScene::Write(CFbxRecordWriter& writer) const
{
    WriteHeaderExtension(writer);
    WriteGlobalSettings(writer);

    writer.BeginRecord("Documents");
    WriteIntRecord(writer, "Count", 1);
    writer.BeginRecord("Document");
    writer.AddInt64(999999);
    writer.AddString("");
    writer.AddString("Scene");
    SFbxObject document;
    document.SetProperty("SourceObject", "object", "", "");
    document.SetString("ActiveAnimStackName", "KString", "", "");
    WriteProperties(writer, document.m_aProperties);
    writer.BeginRecord("RootNode");
    // The same id 0 that root models connect to further down.
    writer.AddInt64(0);
    writer.EndRecord();
    writer.EndRecord(true);
    writer.EndRecord(true);
    writer.BeginRecord("References");
    writer.EndRecord(true);
    WriteDefinitions(writer);

    writer.BeginRecord("Objects");
    for (const SFbxObject& object : m_aObjects)
    {
        writer.BeginRecord(object.m_strType);
        writer.AddInt64(object.m_nId);
        writer.AddString(ClassName(object.m_strName, object.m_strClass));
        writer.AddString(object.m_strSubClass);
        // Runs while the object's value list is still open, so it may append more values before
        // any child record. Both callbacks must end each record they begin, or the EndRecord below
        // would close the wrong one.
        if (object.m_fnHead)
            object.m_fnHead(writer);
        // A model's transform lives in its own fields and is turned into properties here. Other
        // types write just their own properties, and a Pose without any gets no Properties70
        // record at all.
        if (object.m_strType == "Model")
        {
            WriteIntRecord(writer, "Version", 232);
            std::vector<SFbxProperty> aProperties;
            SFbxObject transform;
            transform.SetVector("Lcl Translation", "Lcl Translation", "", object.m_adTranslation[0],
                                object.m_adTranslation[1], object.m_adTranslation[2], "A");
            transform.SetVector("Lcl Rotation", "Lcl Rotation", "", object.m_adRotation[0], object.m_adRotation[1],
                                object.m_adRotation[2], "A");
            transform.SetVector("Lcl Scaling", "Lcl Scaling", "", object.m_adScaling[0], object.m_adScaling[1],
                                object.m_adScaling[2], "A");
            transform.SetInt("DefaultAttributeIndex", "int", "Integer", object.m_bHasAttribute ? 0 : -1);
            transform.SetInt("InheritType", "enum", "", 1);
            aProperties = transform.m_aProperties;
            // The object's own properties follow the transform without merging by name, so one
            // called "Lcl Translation" would appear twice; position, rotation and scaling belong
            // in the model's fields.
            aProperties.insert(aProperties.end(), object.m_aProperties.begin(), object.m_aProperties.end());
            WriteProperties(writer, aProperties);
            WriteIntRecord(writer, "MultiLayer", 0);
            WriteIntRecord(writer, "MultiTake", 0);
            writer.BeginRecord("Shading");
            writer.AddChar('\x01');
            writer.EndRecord();
            WriteStringRecord(writer, "Culling", "CullingOff");
        }
        else if (!object.m_aProperties.empty() || object.m_strType != "Pose")
            WriteProperties(writer, object.m_aProperties);
        // After Properties70 the value list is closed, so here the callback can add only child
        // records; a value directly on the object would make CountValue throw.
        if (object.m_fnBody)
            object.m_fnBody(writer);
        writer.EndRecord(true);
    }
    writer.EndRecord(true);

    writer.BeginRecord("Connections");
    // Hierarchy links come first, with roots attached to id 0: a root model with id 5 becomes
    // "OO", 5, 0. Source precedes destination, so the child is named before its parent.
    for (const SFbxObject* pModel : m_apRootModels)
    {
        writer.BeginRecord("C");
        writer.AddString("OO");
        writer.AddInt64(pModel->m_nId);
        writer.AddInt64(0);
        writer.EndRecord();
    }
    // Models with a parent are found by scanning the objects, which covers those AddModel did not
    // put in the root list.
    for (const SFbxObject& object : m_aObjects)
        if (object.m_strType == "Model" && object.m_pParent != nullptr)
        {
            writer.BeginRecord("C");
            writer.AddString("OO");
            writer.AddInt64(object.m_nId);
            writer.AddInt64(object.m_pParent->m_nId);
            writer.EndRecord();
        }
    // Explicit links keep the order in which they were added. One with a property name becomes
    // "OP" and carries that name as a fourth value.
    for (const SConnection& connection : m_aConnections)
    {
        writer.BeginRecord("C");
        writer.AddString(connection.m_strProperty.empty() ? "OO" : "OP");
        writer.AddInt64(connection.m_nSource);
        writer.AddInt64(connection.m_nDestination);
        if (!connection.m_strProperty.empty())
            writer.AddString(connection.m_strProperty);
        writer.EndRecord();
    }
    writer.EndRecord(true);

    writer.BeginRecord("Takes");
    WriteStringRecord(writer, "Current", "");
    writer.EndRecord(true);
    // Writes the footer but does not close a streamed file; the caller still has to call Close,
    // which flushes the rest and reports write errors.
    writer.Finish();
}
