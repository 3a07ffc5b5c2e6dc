#pragma once

#include "framework/SMessageReporterObject.h"

#include <QString>
#include <QStringList>

#include <vector>

class CNode;
class CTreeModel;
class ZelProperty;
struct SGenerationMessageQueue;
struct SVector3;

// Second base of every scene object: the link to the owning tree model, the generation-message
// identity, and the hooks the property bar and the picking of the tree window call.
class CArborvaneBaseObject : public SMessageReporterObject
{
public:
    // One button of the property bar's filter row: label, key pattern and two optional texts.
    struct SToolbarGroup
    {
        QString m_strLabel;
        QString m_strPattern;
        QString m_strIcon;
        QString m_strHelp;
    };

    explicit CArborvaneBaseObject(CTreeModel* pOwner = nullptr) : m_pOwner(pOwner) {}
    ~CArborvaneBaseObject() override;

    // Whether the property bar shows the property; every property by default.
    virtual bool IsPropertyShown(ZelProperty* pProperty);
    virtual bool IsRandomSeedProperty(ZelProperty* pProperty);
    // pGeneratorProperties is the generator's property list when the groups are asked for a
    // generator, null for a single object.
    virtual void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                    const std::vector<ZelProperty*>* pGeneratorProperties);
    // The object's own generation-message queue; none by default.
    virtual SGenerationMessageQueue* GetMessageQueue();
    virtual void OnNodePicked(CNode* pNode);
    virtual void OnPointPicked(const SVector3& vecPoint, const SVector3& vecRayStart, const SVector3& vecRayEnd,
                               CNode* pNode);
    // The text the tree window shows while it waits for a pick of the given kind.
    virtual QString GetPickPrompt(int nKind);

    CTreeModel* GetOwner() const { return m_pOwner; }
    void SetOwner(CTreeModel* pOwner) { m_pOwner = pOwner; }

private:
    CTreeModel* m_pOwner = nullptr; // not owned
};
