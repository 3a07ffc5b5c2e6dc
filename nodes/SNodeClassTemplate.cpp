#include "nodes/SNodeClassTemplate.h"

#include "framework/ZelSysApp.h"

#include <algorithm>

bool BuildPropertyTemplate(SNodeClassTemplate& classTemplate, const QString& strNodeName,
                           const QString& strTemplateName, const std::vector<QString>& astrSeedNames,
                           int nRecordCount, const std::function<void(std::vector<SPropertyTemplate>&)>& fillRecords,
                           const std::vector<int>& anDeclaredOrder)
{
    // Templates never change during a run: the generators copy them.
    if (!classTemplate.m_aRecords.empty())
        return false;

    classTemplate.m_astrSeedNames = astrSeedNames;
    classTemplate.m_aRecords.assign(size_t(std::max(nRecordCount, 0)), SPropertyTemplate());
    if (fillRecords)
        fillRecords(classTemplate.m_aRecords);

    classTemplate.m_uRecordCount = std::uint32_t(classTemplate.m_aRecords.size());
    classTemplate.m_anOrder.assign(classTemplate.m_uRecordCount, 0);
    std::copy_n(anDeclaredOrder.begin(), std::min(anDeclaredOrder.size(), classTemplate.m_anOrder.size()),
                classTemplate.m_anOrder.begin());

    if (anDeclaredOrder.size() != classTemplate.m_uRecordCount)
    {
        // Generators index the records through the order: a template that cannot be trusted is
        // refused, so the type offers no properties instead of reading past them.
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<alert>[INTERNAL ERROR - %s]%s does not have matching property order and property "
                                "record vectors.\n",
                                qPrintable(strNodeName), qPrintable(strTemplateName));
        classTemplate = SNodeClassTemplate();
        return false;
    }
    return true;
}
