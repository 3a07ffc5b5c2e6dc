#include "app/CHeadlessApp.h"

#include "model/generators/GeneratorRowProperty.h"

ZelProperty* CHeadlessApp::CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                                bool /*bSaved*/)
{
    return CreateGeneratorRowProperty(nKind, pContainer, strKey);
}
