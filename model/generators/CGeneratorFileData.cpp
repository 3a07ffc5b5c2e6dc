#include "model/generators/CGenerator.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <QString>

#include <array>
#include <memory>
#include <string>

namespace
{
// Fade states of the editor icon: shown, fading in, hidden, fading out.
constexpr std::int32_t knLastFadePolicy = 3;

constexpr std::array<const char*, 4> kaForegroundNames = {"m_vecForegroundIconColor_r", "m_vecForegroundIconColor_g",
                                                          "m_vecForegroundIconColor_b", "m_vecForegroundIconColor_a"};
constexpr std::array<const char*, 4> kaBackgroundNames = {"m_vecBackgroundIconColor_r", "m_vecBackgroundIconColor_g",
                                                          "m_vecBackgroundIconColor_b", "m_vecBackgroundIconColor_a"};

void WriteColor(ZelMasterXMLInterface& xml, const std::array<const char*, 4>& aNames, const std::array<float, 4>& afColor)
{
    for (size_t i = 0; i < aNames.size(); ++i)
        xml.SetChildFloat(aNames[i], afColor[i]);
}

void ReadColor(const ZelMasterXMLInterface& xml, const std::array<const char*, 4>& aNames, std::array<float, 4>& afColor)
{
    for (size_t i = 0; i < aNames.size(); ++i)
        afColor[i] = xml.GetChildFloat(aNames[i], afColor[i]);
}
} // namespace

void CGenerator::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    ZelInput::WriteExtraXml(xml);

    // The level is not written here: the document keeps it beside the generator's element.
    xml.SetChildBool("m_bHasDescendants", m_bHasDescendants);
    xml.SetChildBool("m_bHandDrawn", m_bHandDrawn);
    xml.SetChildBool("m_bHandDrawnTarget", m_bHandDrawnTarget);
    xml.SetChildBool("m_bHandDrawnSource", m_bHandDrawnSource);
    xml.SetChildBool("m_bEverBeenLinked", m_bEverBeenLinked);
    xml.SetChildBool("m_bCollapsed", m_bCollapsed);
    xml.SetChildBool("m_bHiddenByCollapse", m_bHiddenByCollapse);
    xml.SetChildInt("m_eFadePolicy", m_eFadePolicy);
    xml.SetChildInt("m_nOrderValue", m_nOrderValue);
    xml.SetChildInt("m_nMaPass", m_nMaPass);
    xml.SetChildBool("m_bSetForegroundIconColor", m_bSetForegroundIconColor);
    WriteColor(xml, kaForegroundNames, m_vecForegroundIconColor);
    xml.SetChildBool("m_bSetBackgroundIconColor", m_bSetBackgroundIconColor);
    WriteColor(xml, kaBackgroundNames, m_vecBackgroundIconColor);

    if (m_pBatchNode && xml.BeginChild("Batched"))
    {
        xml.SetAttributeString("Type", m_pBatchNode->GetTypeKey().toStdString());
        m_pBatchNode->WriteExtraXml(xml);
        xml.ExitChild();
    }
}

void CGenerator::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    ZelInput::ReadExtraXml(xml);

    const int nLevel = xml.GetChildInt("Level", -1);
    if (nLevel >= 0)
        SetLevel(nLevel);

    m_bHasDescendants = xml.GetChildBool("m_bHasDescendants", m_bHasDescendants);
    m_bHandDrawn = xml.GetChildBool("m_bHandDrawn", m_bHandDrawn);
    m_bCollapsed = xml.GetChildBool("m_bCollapsed", m_bCollapsed);
    m_bHiddenByCollapse = xml.GetChildBool("m_bHiddenByCollapse", m_bHiddenByCollapse);

    // The fade state picks a branch of the icon's fade; a value outside the four would report an
    // internal error on every frame the editor draws.
    const int nFadePolicy = xml.GetChildInt("m_eFadePolicy", m_eFadePolicy);
    if (nFadePolicy >= 0 && nFadePolicy <= knLastFadePolicy)
    {
        m_eFadePolicy = nFadePolicy;
    }
    else
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>Generator '%s' has an invalid \"m_eFadePolicy\" (%d); it was ignored.\n",
                                qPrintable(GetName()), nFadePolicy);
    }

    // A pasted or template generator keeps the hand-drawing roles it was given where it landed: the
    // copied one's target, lock and link history belong to its old place. Only undo and whole-model
    // loads restore them.
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && (pApp->IsApplyingUndo() || pApp->IsLoadingModel()))
    {
        m_bHandDrawnTarget = xml.GetChildBool("m_bHandDrawnTarget", m_bHandDrawnTarget);
        m_bEverBeenLinked = xml.GetChildBool("m_bEverBeenLinked", m_bEverBeenLinked);
        m_bHandDrawnSource = xml.GetChildBool("m_bHandDrawnSource", m_bHandDrawnSource);
    }

    m_nOrderValue = xml.GetChildInt("m_nOrderValue", m_nOrderValue);
    m_nMaPass = xml.GetChildInt("m_nMaPass", m_nMaPass);
    m_bSetForegroundIconColor = xml.GetChildBool("m_bSetForegroundIconColor", m_bSetForegroundIconColor);
    ReadColor(xml, kaForegroundNames, m_vecForegroundIconColor);
    m_bSetBackgroundIconColor = xml.GetChildBool("m_bSetBackgroundIconColor", m_bSetBackgroundIconColor);
    ReadColor(xml, kaBackgroundNames, m_vecBackgroundIconColor);

    if (xml.EnterChild("Batched"))
    {
        // No attribute matches no template: the generator keeps the batch node it has.
        const std::string strType = xml.GetAttributeString("Type", "");
        CNode* pTemplate = nullptr;
        if (!strType.empty() && m_pModel != nullptr)
            pTemplate = m_pModel->FindNodeTemplate(QString::fromStdString(strType));
        if (pTemplate != nullptr)
        {
            std::unique_ptr<CNode> pBatchNode(pTemplate->Clone());
            if (pBatchNode)
            {
                pBatchNode->SetGenerator(this);
                pBatchNode->ReadExtraXml(xml);
                m_pBatchNode = std::move(pBatchNode);
            }
        }
        xml.ExitChild();
    }
}
