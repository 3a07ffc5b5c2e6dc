/*
 * Chooses a mesh reader by file extension and lets it append to the given level. ReadMeshFile
 * opens and closes the scanner for the two text formats, gives the XML reader just the level, and
 * takes other files through the scene loader in a fixed order: make, check that it is open,
 * import, extract. A failed step returns before any geometry is extracted.
 */
#include "assets/MeshFileReaders.h"

#include "assets/CFbxSceneLoaderAPI.h"
#include "assets/ObjMeshReader.h"
#include "assets/RawXmlMeshReader.h"
#include "assets/SMeshLod.h"
#include "assets/TextMeshReader.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextScanner.h"

std::string GetMeshFileExtension(const std::string& strPath)
{
    const std::size_t nDot = strPath.rfind('.');
    if (nDot == std::string::npos)
        return std::string();
    // Only a to z are raised, whatever the locale: "tree.v2.obj" gives "OBJ".
    std::string strExtension = strPath.substr(nDot + 1);
    for (char& ch : strExtension)
    {
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    }
    return strExtension;
}

void ReadMeshFile(const std::string& strPath, CAssets::SMeshLod& lod)
{
    const std::string strExtension = GetMeshFileExtension(strPath);
    if (strExtension == "AVM" || strExtension == "OBJ")
    {
        ZelTextScanner scanner;
        scanner.SetNumbersAsReal(true);
        scanner.SetSpaceSeparates(true);
        scanner.SetQuotedStrings(true);
        // Nothing is printed here when the open fails, unlike in the FBX branch.
        if (!scanner.Open(strPath.c_str()))
            return;
        if (strExtension == "AVM")
            ReadTextMesh(scanner, lod);
        else
            ReadObjMesh(scanner, lod);
        scanner.Close();
    }
    else if (strExtension == "XML")
        ReadRawXmlMesh(lod);
    else
    {
        // A null loader and a file that did not open are separate cases with their own messages.
        // The unique_ptr releases the loader on each way out.
        std::unique_ptr<CFbxSceneLoaderAPI> pLoader = CFbxSceneLoaderAPI::Make(strPath);
        if (!pLoader)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<error>Mesh [%s] cannot be read: FBX meshes are not supported yet.\n",
                                    strPath.c_str());
            return;
        }
        if (!pLoader->IsOpen())
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Mesh [%s] cannot be opened as an FBX file.\n",
                                    strPath.c_str());
            return;
        }
        // A file that fails to import has said why, and yields nothing.
        if (pLoader->LoadFile())
            pLoader->ExtractMesh(lod);
    }
}
