#pragma once

#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/meshconverter/CConversionToolsNode.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// The mesh converter of the learning sample "Stump_converter", loaded by the document and computed
// as the headless program does; null when the sample does not load or holds no converter.
inline CConversionToolsNode* LoadStumpConverterSample(CTreeDocument& document)
{
    const QString strSamples = QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/";
    if (!document.LoadModel(QDir::cleanPath(strSamples + QStringLiteral("Learning/Stump_converter.avp")), false) ||
        !document.GetModel().ComputeHeadless(0))
        return nullptr;
    CConversionToolsNode* pConverter = nullptr;
    for (CGenerator* pGenerator : document.GetModel().GetGenerators())
    {
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (auto* pCandidate = dynamic_cast<CConversionToolsNode*>(pNode))
                pConverter = pCandidate;
        }
    }
    return pConverter;
}
