#include "app/CHeadlessApp.h"

#include "app/NodeMapsBake.h"
#include "model/generators/GeneratorRowProperty.h"

ZelProperty* CHeadlessApp::CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                                bool /*bSaved*/)
{
    return CreateGeneratorRowProperty(nKind, pContainer, strKey);
}

QString CHeadlessApp::BakeNodeMaps(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight,
                                   const QString& strPath, bool bOwnTextureSpace)
{
    return NodeMapsBake::BakeToFile(apNodes, nWidth, nHeight, strPath, bOwnTextureSpace);
}
