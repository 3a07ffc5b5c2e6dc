/*
 * Reads a binary or text FBX file into memory and answers questions about its nodes, cameras,
 * animation stacks and time span. A constructor only checks and keeps the bytes; LoadFile then
 * parses them into a record tree and builds objects, curves, nodes and meshes from it, in that
 * order. Objects, templates and global settings point into the tree, so m_pRoot has to live as
 * long as they do. Objects, nodes and stacks refer to each other by index, not by pointer. After
 * loading, SetCurrentAnimStack sets the time span, SetCurrentTime clamps to that span, and
 * SetCurrentCamera stores the name that FindDefaultCamera resolves.
 */
#include "export/fbx/CFbxSceneLoader.h"

#include "export/fbx/CFbxAsciiReader.h"
#include "export/fbx/CFbxRecordReader.h"
#include "framework/ZelSysApp.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>

namespace
{
// Files larger than this are refused before they are read.
constexpr qint64 knFbxMaxFileBytes = qint64(1) << 30;
// What decoded records and arrays may take in memory.
constexpr std::uint64_t kuFbxAllocationLimit = std::uint64_t(3) << 30;
// Deeper node trees are refused: transforms are evaluated recursively.
constexpr int knFbxMaxNodeDepth = 1000;

// The order matters: FindDefaultCamera returns -1 - i for entry i, so the first name gives -1 and
// the last one gives -7.
const char* const s_apProducerCameras[] = {"Producer Perspective", "Producer Top",   "Producer Bottom",
                                           "Producer Front",       "Producer Back",  "Producer Right",
                                           "Producer Left"};

// Binary files store "name\0\1Class", text files "Class::Name".
void LoaderSplitObjectName(const std::string& strFull, bool bBinary, std::string& strName)
{
    if (bBinary)
    {
        // The explicit length 2 is needed because the separator begins with a NUL, which would
        // otherwise end the literal at once. A name without the separator is taken whole.
        const std::size_t nSeparator = strFull.find(std::string("\0\1", 2));
        strName = nSeparator == std::string::npos ? strFull : strFull.substr(0, nSeparator);
        return;
    }
    // The class comes first in text files, so "Model::Cube" gives "Cube". Only the first "::"
    // splits: "Model::a::b" keeps "a::b".
    const std::size_t nSeparator = strFull.find("::");
    strName = nSeparator == std::string::npos ? strFull : strFull.substr(nSeparator + 2);
}

// Reads any numeric value as an integer. Floating values are truncated towards zero (2.9 gives 2),
// and NaN, infinity or a magnitude from 9.2e18 up gives 0, since converting a value outside the
// 64-bit range is undefined.
std::int64_t LoaderIntValue(const SFbxValue& value)
{
    if (value.m_cType == 'F' || value.m_cType == 'D')
        return std::isfinite(value.m_dFloat) && std::fabs(value.m_dFloat) < 9.2e18 ? std::int64_t(value.m_dFloat) : 0;
    return value.m_nInt;
}

// Frames per second by the global time mode.
double LoaderFrameRateOfMode(std::int64_t nMode, double dCustom)
{
    // Indexed by the mode, so mode 11 gives 24. The 0 at index 14 only holds the place of the
    // custom rate, which is handled before the lookup.
    static constexpr double s_adRates[] = {30,    120, 100, 60,   50,  48,     30,  30,  29.97, 29.97,
                                           25,    24,  1000, 23.976, 0, 96,  72,  59.94, 119.88};
    if (nMode == 14)
        return dCustom > 0.0 && std::isfinite(dCustom) ? dCustom : 30.0;
    if (nMode >= 0 && nMode < std::int64_t(std::size(s_adRates)))
        return s_adRates[nMode];
    // Unknown modes fall back to 30 like an unusable custom rate, so the result is positive in
    // every case and callers can divide by it.
    return 30.0;
}

// The last frame of a PC2 file's samples, as [start, stop] in frames; false for an unreadable file.
bool LoaderReadPc2Range(const QString& strPath, double& dStart, double& dStop)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The header is 32 bytes. The comparison covers 12 bytes, the 11 letters of the signature and
    // its closing NUL.
    const QByteArray header = file.read(32);
    if (header.size() != 32 || std::memcmp(header.constData(), "POINTCACHE2", 12) != 0)
        return false;
    float fStart = 0.0f;
    float fStep = 0.0f;
    std::int32_t nSamples = 0;
    // Start, step and sample count sit at offsets 20, 24 and 28. They are copied out with memcpy
    // because the buffer has no guaranteed alignment, and they are read in the byte order of the
    // host.
    std::memcpy(&fStart, header.constData() + 20, 4);
    std::memcpy(&fStep, header.constData() + 24, 4);
    std::memcpy(&nSamples, header.constData() + 28, 4);
    if (!std::isfinite(fStart) || !std::isfinite(fStep) || nSamples <= 0)
        return false;
    dStart = fStart;
    // The first sample lies on the start itself, so n samples span n - 1 steps: start 10, step 0.5
    // and 21 samples end at frame 20.
    dStop = double(fStart) + double(fStep) * double(nSamples - 1);
    return std::isfinite(dStop);
}

// A cache description's time range in seconds.
bool LoaderReadMayaCacheRange(const QString& strPath, double& dStart, double& dStop)
{
    QFile file(strPath);
    // Only the XML description is parsed here, not the sample data, so 16 MiB is the ceiling.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 24))
        return false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
    {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("time"))
        {
            // The attribute holds two tick counts joined by a dash: "0-12000" becomes 0 to 2
            // seconds. The first "time" element decides, and anything but two numbers fails the
            // read.
            const QStringList astrRange = xml.attributes().value("Range").toString().split('-');
            if (astrRange.size() != 2)
                return false;
            bool bStart = false;
            bool bStop = false;
            // Cache times count 6000 ticks per second.
            dStart = astrRange[0].toDouble(&bStart) / 6000.0;
            dStop = astrRange[1].toDouble(&bStop) / 6000.0;
            return bStart && bStop;
        }
    }
    return false;
}
} // namespace

// Leaves the loader without ReadyToImport if the file can't be opened, is too large or isn't
// recognised. Nothing is reported here; the caller notices when LoadFile returns false.
CFbxSceneLoader::CFbxSceneLoader(const std::string& strPath, int nWindowWidth, int nWindowHeight)
    : m_strPath(strPath), m_nWindowWidth(nWindowWidth), m_nWindowHeight(nWindowHeight)
{
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > knFbxMaxFileBytes)
        return;
    const QByteArray bytes = file.readAll();
    Open(std::vector<char>(bytes.constData(), bytes.constData() + bytes.size()));
}

// Takes the content from memory. The path still matters: it appears in the error message, and
// point caches with relative names are looked up beside it.
CFbxSceneLoader::CFbxSceneLoader(const std::string& strPath, std::vector<char> acBytes, int nWindowWidth,
                                 int nWindowHeight)
    : m_strPath(strPath), m_nWindowWidth(nWindowWidth), m_nWindowHeight(nWindowHeight)
{
    if (qint64(acBytes.size()) <= knFbxMaxFileBytes)
        Open(std::move(acBytes));
}

// Decides between binary and text by the first bytes, and only sets ReadyToImport for content that
// passes. Refused content is not kept.
void CFbxSceneLoader::Open(std::vector<char> acBytes)
{
    if (acBytes.empty())
        return;
    const std::size_t uSize = acBytes.size();
    const char* pBytes = acBytes.data();
    // The result is used again later: it selects the reader in ParseRecords and the way object
    // names are split in BuildObjects.
    m_bBinary = uSize >= 18 && std::memcmp(pBytes, "Kaydara FBX Binary", 18) == 0;
    if (!m_bBinary)
    {
        // Text files start with a comment or a record name; anything with NUL bytes is no text.
        const std::size_t uProbe = std::min<std::size_t>(uSize, 4096);
        if (std::memchr(pBytes, 0, uProbe) != nullptr)
            return;
        std::size_t i = 0;
        // The cast to unsigned char is required, because the character functions are undefined for
        // negative char values such as bytes above 127.
        while (i < uProbe && std::isspace(static_cast<unsigned char>(pBytes[i])))
            ++i;
        if (i == uProbe || (pBytes[i] != ';' && !std::isalpha(static_cast<unsigned char>(pBytes[i]))))
            return;
    }
    m_acBytes = std::move(acBytes);
    m_eStatus = ReadyToImport;
}

CFbxSceneLoader::~CFbxSceneLoader() = default;

// Has the signature SetFactory expects, which carries no window size, so 720 by 486 is filled in
// here.
std::unique_ptr<CFbxSceneLoaderAPI> CFbxSceneLoader::MakeFbxSceneLoader(const std::string& strPath)
{
    return std::make_unique<CFbxSceneLoader>(strPath, 720, 486);
}

void CFbxSceneLoader::InstallFactory()
{
    CFbxSceneLoaderAPI::SetFactory(&CFbxSceneLoader::MakeFbxSceneLoader);
}

// Keeps the first reason, which is closest to the cause, and returns false so that a build step
// can end with "return Fail(...)".
bool CFbxSceneLoader::Fail(const std::string& strReason)
{
    if (m_strError.empty())
        m_strError = strReason;
    return false;
}

// Works once per loader: success leaves the status at Loaded and failure at Unloaded, so a second
// call stops at this check.
bool CFbxSceneLoader::LoadFile()
{
    if (m_eStatus != ReadyToImport)
        return false;
    m_strError.clear();
    // The && chain stops at the first step that fails. The order is fixed by what the steps read:
    // BuildObjects walks the record tree, and BuildNodes turns the finished object list and its
    // links into the hierarchy.
    const bool bRead = ParseRecords() && BuildObjects() && BuildCurves() && BuildNodes() && BuildMeshes();
    // The raw bytes are released on success and failure alike; assigning a new vector gives the
    // memory back, which clear() would not have to do.
    m_acBytes = std::vector<char>();
    if (!bRead)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>FBX file [%s] cannot be read: %s.\n", m_strPath.c_str(),
                                m_strError.c_str());
        // Nothing of a damaged file is kept.
        m_aObjects.clear();
        m_aNodes.clear();
        m_anCameraNodes.clear();
        m_aMeshes.clear();
        m_aCurves.clear();
        m_anCurveOfObject.clear();
        m_globalSettings = SFbxSceneObject();
        m_mapTemplates.clear();
        m_anNodeOfObject.clear();
        // The tree goes after the objects, settings and templates, which hold pointers into it.
        m_pRoot.reset();
        m_eStatus = Unloaded;
        return false;
    }
    m_eStatus = Loaded;
    // Stacks are collected before the default layers are taken from the first one. Widening the
    // span needs the nodes, the frame rate and the tick rate, all of which are set by now.
    CollectStacks();
    // Before a stack is chosen, nodes move with the layers of the first stack.
    if (!m_anStacks.empty())
        m_anDefaultLayers = LayersOfStack(m_anStacks[0]);
    WidenSpanByPointCaches();
    return true;
}

bool CFbxSceneLoader::ParseRecords()
{
    // The tree stays local until it has passed the checks below, so a failed parse leaves m_pRoot
    // unset.
    auto pRoot = std::make_unique<SFbxRecord>();
    if (m_bBinary)
    {
        CFbxRecordReader reader;
        reader.SetAllocationLimit(kuFbxAllocationLimit);
        if (!reader.Read(m_acBytes.data(), m_acBytes.size()))
            return Fail(reader.GetError());
        m_uVersion = reader.GetVersion();
        *pRoot = reader.TakeRoot();
    }
    else
    {
        CFbxAsciiReader reader;
        reader.SetAllocationLimit(kuFbxAllocationLimit);
        if (!reader.Read(m_acBytes.data(), m_acBytes.size()))
            return Fail(reader.GetError());
        *pRoot = reader.TakeRoot();
        // Text files that state no version count as 7400. A stated one is clamped before the
        // unsigned conversion; otherwise -1 would turn into 4294967295 and pass the version check
        // below.
        m_uVersion = 7400;
        if (const SFbxRecord* pHeader = pRoot->Find("FBXHeaderExtension"))
            if (const SFbxRecord* pVersion = pHeader->Find("FBXVersion"); pVersion && !pVersion->m_aValues.empty())
                m_uVersion = std::uint32_t(std::clamp<std::int64_t>(LoaderIntValue(pVersion->m_aValues[0]), 0, 100000));
    }
    if (m_uVersion < 7000)
        return Fail("files before version 7 are not read");
    // BuildObjects uses this record without testing for null, so the check has to stay ahead of
    // it.
    if (pRoot->Find("Objects") == nullptr)
        return Fail("the file has no objects");
    m_pRoot = std::move(pRoot);
    return true;
}

// Fills m_aObjects with the properties, template and links of each object. Unusable templates and
// connections are skipped, but an object without id and name fails the whole load.
bool CFbxSceneLoader::BuildObjects()
{
    // Property templates by object type.
    if (const SFbxRecord* pDefinitions = m_pRoot->Find("Definitions"))
        for (const SFbxRecord* pType : pDefinitions->FindAll("ObjectType"))
        {
            if (pType->m_aValues.empty() || pType->m_aValues[0].m_strBytes.empty())
                continue;
            const SFbxRecord* pTemplate = pType->Find("PropertyTemplate");
            const SFbxRecord* pList = pTemplate != nullptr ? pTemplate->Find("Properties70") : nullptr;
            if (pList == nullptr)
                continue;
            auto& mapTemplate = m_mapTemplates[pType->m_aValues[0].m_strBytes];
            // Templates are keyed by property name and hold pointers to the records. emplace keeps
            // the first entry when a name repeats, here as well as for object properties and
            // global settings.
            for (const SFbxRecord& p : pList->m_aChildren)
                if (p.m_strName == "P" && !p.m_aValues.empty())
                    mapTemplate.emplace(p.m_aValues[0].m_strBytes, &p);
        }

    // Maps the ids of the file to indices in m_aObjects. Links store these indices, so objects
    // must not be removed or reordered once the connections are read.
    std::map<std::int64_t, int> mapIds;
    for (const SFbxRecord& record : m_pRoot->Find("Objects")->m_aChildren)
    {
        if (record.m_aValues.size() < 2 || record.m_aValues[1].m_cType != 'S')
            return Fail("an object without its id and name");
        SFbxSceneObject object;
        object.m_nId = LoaderIntValue(record.m_aValues[0]);
        object.m_strType = record.m_strName;
        LoaderSplitObjectName(record.m_aValues[1].m_strBytes, m_bBinary, object.m_strName);
        if (record.m_aValues.size() > 2)
            object.m_strSubClass = record.m_aValues[2].m_strBytes;
        object.m_pRecord = &record;
        if (const SFbxRecord* pList = record.Find("Properties70"))
            for (const SFbxRecord& p : pList->m_aChildren)
                if (p.m_strName == "P" && !p.m_aValues.empty())
                    object.m_mapProperties.emplace(p.m_aValues[0].m_strBytes, &p);
        // Taking the address is possible because the template map is complete at this point;
        // nothing is added to it while the objects are built.
        if (auto it = m_mapTemplates.find(object.m_strType); it != m_mapTemplates.end())
            object.m_pTemplate = &it->second;
        // A repeated id keeps its first object; connections name ids, so the second is unreachable.
        if (mapIds.emplace(object.m_nId, int(m_aObjects.size())).second)
            m_aObjects.push_back(std::move(object));
    }

    if (const SFbxRecord* pConnections = m_pRoot->Find("Connections"))
        for (const SFbxRecord& c : pConnections->m_aChildren)
        {
            // The values are the kind of connection, the source id, the destination id and, for a
            // connection to a property, its name. The kind is not looked at: an empty property
            // name marks a plain connection.
            if (c.m_aValues.size() < 3)
                continue;
            const auto itSource = mapIds.find(LoaderIntValue(c.m_aValues[1]));
            if (itSource == mapIds.end())
                continue;
            const std::int64_t nDestination = LoaderIntValue(c.m_aValues[2]);
            std::string strProperty;
            if (c.m_aValues.size() > 3)
                strProperty = c.m_aValues[3].m_strBytes;
            // Destination 0 is stored as -2, which can't collide with an object index. As the root
            // is no object, it gets no source link, and BuildNodes has to find the root's children
            // another way.
            if (nDestination == 0)
            {
                // The scene root.
                m_aObjects[std::size_t(itSource->second)].m_aDestinations.push_back({-2, strProperty});
                continue;
            }
            // Connections to unknown ids and from an object to itself are dropped. What remains is
            // entered at both ends, so links can be followed up and down, each list in file order.
            const auto itDestination = mapIds.find(nDestination);
            if (itDestination == mapIds.end() || itDestination->second == itSource->second)
                continue;
            m_aObjects[std::size_t(itSource->second)].m_aDestinations.push_back({itDestination->second, strProperty});
            m_aObjects[std::size_t(itDestination->second)].m_aSources.push_back({itSource->second, strProperty});
        }
    ReadGlobalSettings();
    return true;
}

// Derives the axis conversion, frame rate, tick rate and default camera. It needs m_uVersion and
// m_pRoot from ParseRecords.
void CFbxSceneLoader::ReadGlobalSettings()
{
    m_globalSettings = SFbxSceneObject();
    if (const SFbxRecord* pGlobal = m_pRoot->Find("GlobalSettings"))
        if (const SFbxRecord* pList = pGlobal->Find("Properties70"))
            for (const SFbxRecord& p : pList->m_aChildren)
                if (p.m_strName == "P" && !p.m_aValues.empty())
                    m_globalSettings.m_mapProperties.emplace(p.m_aValues[0].m_strBytes, &p);
    const SFbxSceneObject& settings = m_globalSettings;

    // Axis system: the signed right, up and front axes; anything malformed reads as Y up.
    int anAxis[3] = {int(settings.GetInt("CoordAxis", 0)), int(settings.GetInt("UpAxis", 1)),
                     int(settings.GetInt("FrontAxis", 2))};
    double adSign[3] = {settings.GetInt("CoordAxisSign", 1) < 0 ? -1.0 : 1.0,
                        settings.GetInt("UpAxisSign", 1) < 0 ? -1.0 : 1.0,
                        settings.GetInt("FrontAxisSign", 1) < 0 ? -1.0 : 1.0};
    // The three axes must be a permutation of 0, 1 and 2. With a repeated axis the matrix below
    // would be singular, and its transpose would not be its inverse.
    const bool bValid = anAxis[0] >= 0 && anAxis[0] < 3 && anAxis[1] >= 0 && anAxis[1] < 3 && anAxis[2] >= 0 &&
                        anAxis[2] < 3 && anAxis[0] != anAxis[1] && anAxis[1] != anAxis[2] && anAxis[0] != anAxis[2];
    if (!bValid)
    {
        anAxis[0] = 0, anAxis[1] = 1, anAxis[2] = 2;
        adSign[0] = adSign[1] = adSign[2] = 1.0;
    }
    // Columns: the file's right, up and front in file coordinates; and the target's, Z up, front -Y.
    SFbxMatrix matFile;
    SFbxMatrix matTarget;
    const int anTarget[3] = {0, 2, 1};
    const double adTargetSign[3] = {1.0, 1.0, -1.0};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
        {
            matFile.At(r, c) = r == anAxis[c] ? adSign[c] : 0.0;
            matTarget.At(r, c) = r == anTarget[c] ? adTargetSign[c] : 0.0;
        }
    // The file matrix is orthonormal: its inverse is its transpose.
    SFbxMatrix matFileInverse;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matFileInverse.At(r, c) = matFile.At(c, r);
    // The inverse turns file coordinates into amounts of right, up and front, and the target
    // matrix lays these out with Z up. For a Y-up file with default signs, (x, y, z) becomes (x,
    // -z, y), so the file's up (0, 1, 0) ends as (0, 0, 1).
    m_matAxis = matTarget * matFileInverse;
    const SFbxMatrix& m = m_matAxis;
    // Both factors are signed permutations, so the determinant is 1 or -1. It is -1 when the file
    // has the other handedness, for example with the default axes and a negative CoordAxisSign.
    const double dDeterminant = m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
                                m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
                                m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
    m_bMirrored = dDeterminant < 0.0;

    m_dFrameRate = LoaderFrameRateOfMode(settings.GetInt("TimeMode", 0), settings.GetDouble("CustomFrameRate", -1.0));
    // Newer files may count time in coarser ticks.
    bool bCoarseTicks = m_uVersion >= 8000;
    // From 7700 on, a TCDefinition in the header overrides the choice made by version: 0 means
    // coarse ticks, any other value fine ones.
    if (m_uVersion >= 7700)
        if (const SFbxRecord* pHeader = m_pRoot->Find("FBXHeaderExtension"))
            if (const SFbxRecord* pFlags = pHeader->Find("OtherFlags"))
            {
                const SFbxRecord* pDefinition = pFlags->Find("TCDefinition");
                if (pDefinition != nullptr && !pDefinition->m_aValues.empty())
                    bCoarseTicks = LoaderIntValue(pDefinition->m_aValues[0]) == 0;
            }
    // All times are kept in these ticks. One frame at 24 frames per second is 5880000 coarse or
    // 1924423250 fine ticks.
    m_dTicksPerSecond = bCoarseTicks ? 141120000.0 : 46186158000.0;
    m_strDefaultCamera = settings.GetString("DefaultCamera", "");
    // The timeline span serves stacks without a take.
    m_nStart = 0;
    // The span stays at zero until SetCurrentAnimStack fills it.
    m_nStop = 0;
}

bool CFbxSceneLoader::BuildNodes()
{
    // Node 0 is the scene root and has no object behind it. Models therefore start at index 1, and
    // "> 0" tests whether an object is a model.
    m_aNodes.assign(1, SFbxNode());
    m_aNodes[0].m_strName = "RootNode";
    std::vector<int> anNodeOfObject(m_aObjects.size(), -1);
    for (std::size_t i = 0; i < m_aObjects.size(); ++i)
        if (m_aObjects[i].m_strType == "Model")
        {
            anNodeOfObject[i] = int(m_aNodes.size());
            SFbxNode node;
            node.m_nObject = int(i);
            node.m_strName = m_aObjects[i].m_strName;
            m_aNodes.push_back(std::move(node));
        }
    // Parents: the first connection to a model or to the root; children in connection order.
    for (std::size_t n = 1; n < m_aNodes.size(); ++n)
    {
        const SFbxSceneObject& object = m_aObjects[std::size_t(m_aNodes[n].m_nObject)];
        for (const SFbxSceneObject::SLink& link : object.m_aDestinations)
        {
            // Connections to a property, such as an aim target, don't make a parent.
            if (!link.m_strProperty.empty())
                continue;
            // This test has to come before the lookup below, because -2 is no valid index.
            // Destinations that are not models are passed over, and the search goes on.
            if (link.m_nObject == -2)
            {
                m_aNodes[n].m_nParent = 0;
                break;
            }
            if (anNodeOfObject[std::size_t(link.m_nObject)] > 0)
            {
                m_aNodes[n].m_nParent = anNodeOfObject[std::size_t(link.m_nObject)];
                break;
            }
        }
    }
    // Children lists in the order the parent's connections name them.
    for (std::size_t n = 0; n < m_aNodes.size(); ++n)
    {
        if (n == 0)
        {
            // Without source links to follow, the root's children are gathered by their parent
            // index, in the order of the objects.
            for (std::size_t k = 1; k < m_aNodes.size(); ++k)
                if (m_aNodes[k].m_nParent == 0)
                    m_aNodes[0].m_anChildren.push_back(int(k));
            continue;
        }
        for (const SFbxSceneObject::SLink& link : m_aObjects[std::size_t(m_aNodes[n].m_nObject)].m_aSources)
        {
            const int nChild = anNodeOfObject[std::size_t(link.m_nObject)];
            // A model connected to several parents is listed only under the one chosen above, so
            // the lists and m_nParent agree.
            if (nChild > 0 && link.m_strProperty.empty() && m_aNodes[std::size_t(nChild)].m_nParent == int(n))
                m_aNodes[n].m_anChildren.push_back(nChild);
        }
    }
    // Only what hangs below the root counts; a cycle never does. Depth is capped for recursion.
    std::vector<int> anDepth(m_aNodes.size(), -1);
    // Walks down from the root with an explicit stack, so that the check itself can't recurse too
    // deeply. Two models that are each other's parent are never reached and keep depth -1.
    std::vector<int> anStack = {0};
    anDepth[0] = 0;
    while (!anStack.empty())
    {
        const int n = anStack.back();
        anStack.pop_back();
        for (const int nChild : m_aNodes[std::size_t(n)].m_anChildren)
        {
            if (anDepth[std::size_t(nChild)] >= 0)
                continue;
            anDepth[std::size_t(nChild)] = anDepth[std::size_t(n)] + 1;
            if (anDepth[std::size_t(nChild)] > knFbxMaxNodeDepth)
                return Fail("the node tree is nested too deeply");
            anStack.push_back(nChild);
        }
    }
    m_anNodeOfObject.assign(m_aObjects.size(), -1);
    for (std::size_t n = 1; n < m_aNodes.size(); ++n)
        if (anDepth[n] < 0)
        {
            // Detached nodes stay in the array, as removing them would shift the indices of the
            // others. Parent -1 marks them, and m_anNodeOfObject doesn't lead to them.
            m_aNodes[n].m_nParent = -1;
            m_aNodes[n].m_anChildren.clear();
        }
        else
            m_anNodeOfObject[std::size_t(m_aNodes[n].m_nObject)] = int(n);

    // Attributes, geometry, materials and aim targets.
    for (std::size_t n = 1; n < m_aNodes.size(); ++n)
    {
        SFbxNode& node = m_aNodes[n];
        for (const SFbxSceneObject::SLink& link : m_aObjects[std::size_t(node.m_nObject)].m_aSources)
        {
            const SFbxSceneObject& source = m_aObjects[std::size_t(link.m_nObject)];
            // The aim target arrives through a property connection, so it must be read before such
            // links are skipped below.
            if (link.m_strProperty == "LookAtProperty" && anNodeOfObject[std::size_t(link.m_nObject)] > 0)
                node.m_nTarget = anNodeOfObject[std::size_t(link.m_nObject)];
            if (!link.m_strProperty.empty())
                continue;
            if (source.m_strType == "Material")
                node.m_anMaterialObjects.push_back(link.m_nObject);
            else if ((source.m_strType == "NodeAttribute" || source.m_strType == "Geometry") &&
                     node.m_eAttribute == SFbxNode::NoAttribute)
            {
                // The first attribute or geometry connected to the node wins. The index is set
                // together with the kind, so a node marked Mesh has a valid m_nAttributeObject,
                // which WidenSpanByPointCaches relies on.
                node.m_nAttributeObject = link.m_nObject;
                if (source.m_strType == "Geometry")
                    node.m_eAttribute = source.m_strSubClass == "Mesh" ? SFbxNode::Mesh : SFbxNode::Other;
                else if (source.m_strSubClass == "Camera")
                    node.m_eAttribute = SFbxNode::Camera;
                else if (source.m_strSubClass == "CameraSwitcher")
                    node.m_eAttribute = SFbxNode::CameraSwitcher;
                else
                    node.m_eAttribute = SFbxNode::Other;
            }
        }
    }
    // Camera nodes, a node before its children.
    m_anCameraNodes.clear();
    std::vector<int> anVisit = {0};
    while (!anVisit.empty())
    {
        const int n = anVisit.back();
        anVisit.pop_back();
        if (m_aNodes[std::size_t(n)].m_eAttribute == SFbxNode::Camera)
            m_anCameraNodes.push_back(n);
        const std::vector<int>& anChildren = m_aNodes[std::size_t(n)].m_anChildren;
        // Children are pushed in reverse so that the first one is popped first: with children A
        // and B, A and everything below it come before B.
        anVisit.insert(anVisit.end(), anChildren.rbegin(), anChildren.rend());
    }
    return true;
}

// The two lists run in parallel, and the position in them is the index SetCurrentAnimStack takes.
void CFbxSceneLoader::CollectStacks()
{
    m_anStacks.clear();
    m_astrStackNames.clear();
    for (std::size_t i = 0; i < m_aObjects.size(); ++i)
        if (m_aObjects[i].m_strType == "AnimationStack")
        {
            m_anStacks.push_back(int(i));
            m_astrStackNames.push_back(m_aObjects[i].m_strName);
        }
}

// Gathers the common time range of the active vertex caches in ticks. It is only stored here;
// SetCurrentAnimStack applies it to the span.
void CFbxSceneLoader::WidenSpanByPointCaches()
{
    const QString strFolder = QFileInfo(QString::fromStdString(m_strPath)).absolutePath();
    // Many nodes may share one cache file: each file is read once.
    std::map<QString, std::pair<std::int64_t, std::int64_t>> mapRead;
    for (const SFbxNode& node : m_aNodes)
    {
        if (node.m_eAttribute != SFbxNode::Mesh)
            continue;
        // The first vertex-cache deformer of the geometry, and its cache.
        const SFbxSceneObject& geometry = m_aObjects[std::size_t(node.m_nAttributeObject)];
        const SFbxSceneObject* pDeformer = nullptr;
        for (const SFbxSceneObject::SLink& link : geometry.m_aSources)
            if (m_aObjects[std::size_t(link.m_nObject)].m_strSubClass == "VertexCacheDeformer")
            {
                pDeformer = &m_aObjects[std::size_t(link.m_nObject)];
                break;
            }
        if (pDeformer == nullptr || pDeformer->GetInt("Active", 1) == 0)
            continue;
        const SFbxSceneObject* pCache = nullptr;
        for (const SFbxSceneObject::SLink& link : pDeformer->m_aSources)
            if (m_aObjects[std::size_t(link.m_nObject)].m_strType == "Cache")
                pCache = &m_aObjects[std::size_t(link.m_nObject)];
        if (pCache == nullptr)
            continue;
        // The cache is only read: beside the file, else where it was written.
        QString strCache = QString::fromStdString(pCache->GetString("CacheFileName", ""));
        // A relative name is resolved against the folder of the scene file, not the working
        // directory of the process.
        if (!strCache.isEmpty() && QFileInfo(strCache).isRelative())
            strCache = strFolder + "/" + strCache;
        if (!QFileInfo::exists(strCache))
            strCache = QString::fromStdString(pCache->GetString("CacheAbsoluteFileName", ""));
        double dStart = 0.0;
        double dStop = 0.0;
        std::int64_t nStart = 0;
        std::int64_t nStop = 0;
        const std::int64_t nType = pCache->GetInt("CacheFileType", 0);
        // The type is part of the key because it decides how the file is read.
        const QString strKey = QString::number(nType) + strCache;
        if (auto it = mapRead.find(strKey); it != mapRead.end())
        {
            // A start after the stop is the mark for a cache that could not be read.
            if (it->second.first > it->second.second)
                continue;
            nStart = it->second.first;
            nStop = it->second.second;
        }
        else if (nType == 1 && LoaderReadPc2Range(strCache, dStart, dStop))
        {
            // PC2 ranges are in frames and need the scene's frame rate: at 24 frames per second,
            // frame 48 is 2 seconds of ticks. The Maya ranges below are in seconds already.
            nStart = std::int64_t(std::llround(dStart / m_dFrameRate * m_dTicksPerSecond));
            nStop = std::int64_t(std::llround(dStop / m_dFrameRate * m_dTicksPerSecond));
        }
        else if (nType == 2 && LoaderReadMayaCacheRange(strCache, dStart, dStop))
        {
            nStart = std::int64_t(std::llround(dStart * m_dTicksPerSecond));
            nStop = std::int64_t(std::llround(dStop * m_dTicksPerSecond));
        }
        else
        {
            // Failures are remembered too, so an unreadable cache shared by many nodes is tried
            // only once.
            mapRead.emplace(strKey, std::pair<std::int64_t, std::int64_t>{1, 0});
            continue;
        }
        mapRead.emplace(strKey, std::pair{nStart, nStop});
        m_nCacheStart = std::min(m_nCacheStart, nStart);
        m_nCacheStop = std::max(m_nCacheStop, nStop);
    }
}

// Selects the layers and the time span of one stack and moves the current time to its start. An
// index out of range, which includes any index before a load, changes nothing.
bool CFbxSceneLoader::SetCurrentAnimStack(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_anStacks.size()))
        return false;
    const SFbxSceneObject& stack = m_aObjects[std::size_t(m_anStacks[std::size_t(nIndex)])];
    m_anCurrentLayers = LayersOfStack(m_anStacks[std::size_t(nIndex)]);
    // Blend-shape and lens curves are read from the first layer only.
    m_nCurrentLayer = m_anCurrentLayers.empty() ? -1 : m_anCurrentLayers.front();
    // The span: the stack's take, else its own start and stop, else the timeline's.
    bool bSpan = false;
    // Takes are matched to the stack by name, and the first with a complete LocalTime is used.
    if (const SFbxRecord* pTakes = m_pRoot->Find("Takes"))
        for (const SFbxRecord* pTake : pTakes->FindAll("Take"))
            if (!pTake->m_aValues.empty() && pTake->m_aValues[0].m_strBytes == stack.m_strName)
                if (const SFbxRecord* pTime = pTake->Find("LocalTime"); pTime && pTime->m_aValues.size() >= 2)
                {
                    m_nStart = LoaderIntValue(pTime->m_aValues[0]);
                    m_nStop = LoaderIntValue(pTime->m_aValues[1]);
                    bSpan = true;
                    break;
                }
    // LocalStop alone decides whether the stack has its own span; a missing LocalStart then counts
    // as 0.
    if (!bSpan && stack.Property("LocalStop") != nullptr)
    {
        m_nStart = stack.GetInt("LocalStart", 0);
        m_nStop = stack.GetInt("LocalStop", 0);
        bSpan = true;
    }
    if (!bSpan)
    {
        m_nStart = m_globalSettings.GetInt("TimeSpanStart", 0);
        m_nStop = m_globalSettings.GetInt("TimeSpanStop", 0);
    }
    // Caches can only widen the span: a stack from 0 to 2 seconds with a cache from 1 to 5 seconds
    // runs from 0 to 5.
    m_nStart = std::min(m_nStart, m_nCacheStart);
    m_nStop = std::max(m_nStop, m_nCacheStop);
    if (m_nStop < m_nStart)
        m_nStop = m_nStart;
    m_nCurrentTime = m_nStart;
    m_eStatus = Loaded;
    return true;
}

// Converts the frame to ticks and clamps it to the current span, so a frame beyond the end shows
// the last moment. Rounding to the nearest tick matters for rates such as 29.97, where a frame is
// no whole number of ticks.
void CFbxSceneLoader::SetCurrentTime(int nFrame)
{
    const double dTime = double(nFrame) / m_dFrameRate * m_dTicksPerSecond;
    m_nCurrentTime = std::int64_t(std::llround(dTime));
    if (m_nCurrentTime < m_nStart)
        m_nCurrentTime = m_nStart;
    else if (m_nCurrentTime > m_nStop)
        m_nCurrentTime = m_nStop;
    if (m_pRoot)
        m_eStatus = Loaded;
}

int CFbxSceneLoader::GetStartFrame() const
{
    // The small addition keeps a time that was rounded down to a tick from falling into the frame
    // before: 99.9999999 still reads as 100. The clamp keeps the conversion to int within range.
    return int(std::clamp<double>(std::floor(double(m_nStart) / m_dTicksPerSecond * m_dFrameRate + 1e-6), -1e9, 1e9));
}

int CFbxSceneLoader::GetStopFrame() const
{
    // A stop inside a frame reports the frame it has begun: 48.5 gives 48.
    return int(std::clamp<double>(std::floor(double(m_nStop) / m_dTicksPerSecond * m_dFrameRate + 1e-6), -1e9, 1e9));
}

// The name is stored unchecked and the result is true even if no such camera exists;
// FindDefaultCamera finds that out.
bool CFbxSceneLoader::SetCurrentCamera(const std::string& strName)
{
    m_strDefaultCamera = strName;
    if (m_pRoot)
        m_eStatus = Loaded;
    return true;
}

// Follows the order of m_anCameraNodes, parents before children, and leaves out cameras that don't
// hang below the root. Names may repeat.
std::vector<std::string> CFbxSceneLoader::GetCameraNames() const
{
    std::vector<std::string> astrNames;
    for (const int n : m_anCameraNodes)
        astrNames.push_back(m_aNodes[std::size_t(n)].m_strName);
    return astrNames;
}

// Returns three kinds of result: -1 to -7 for a producer camera, a positive node index for a
// camera of the scene, or the smallest int if the name matches neither.
int CFbxSceneLoader::FindDefaultCamera() const
{
    // Producer names are tested first, so a scene camera with such a name is not reached by it.
    for (int i = 0; i < int(std::size(s_apProducerCameras)); ++i)
        if (m_strDefaultCamera == s_apProducerCameras[i])
            return -1 - i;
    // The parent test leaves out nodes detached by BuildNodes. Of several cameras with the same
    // name, the first in object order is returned.
    for (std::size_t n = 1; n < m_aNodes.size(); ++n)
        if (m_aNodes[n].m_strName == m_strDefaultCamera && m_aNodes[n].m_eAttribute == SFbxNode::Camera &&
            (m_aNodes[n].m_nParent >= 0))
            return int(n);
    return std::numeric_limits<int>::min();
}
