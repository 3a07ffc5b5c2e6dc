/*
 * Fills a node type's filter row from label and pattern pairs, and tells from the manipulator mode
 * whether its generation group applies.
 */
#include "nodes/NodeToolbarGroups.h"

#include "framework/ZelSysApp.h"

void BuildNodeToolbarGroups(std::vector<CArborvaneBaseObject::SToolbarGroup>& aGroups, bool bGeneration,
                            std::initializer_list<std::array<const char*, 2>> groups, const QString& strIcons)
{
    aGroups.clear();
    if (bGeneration)
        aGroups.push_back({QStringLiteral("Gen"), QStringLiteral("Generation:"), strIcons, QString()});
    for (const std::array<const char*, 2>& group : groups)
        aGroups.push_back({QString::fromLatin1(group[0]), QString::fromLatin1(group[1]), strIcons, QString()});
}

bool NodeToolbarShowsGeneration(bool bStrict)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return true;
    // Mode -1 answers false when strict and true otherwise; mode 1 answers false either way.
    return bStrict ? pApp->GetManipulatorMode() == 0 : pApp->GetManipulatorMode() <= 0;
}
