#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/ZelInput.h"

#include <QString>

class CGenerator;
class CTreeModel;

// An edge of the generation graph: the target generator's nodes grow on the source generator's
// nodes. A link has no properties and draws nothing; its name follows its two ends.
class CLink : public ZelInput, public CArborvaneBaseObject
{
public:
    explicit CLink(CTreeModel* pModel);
    ~CLink() override;

    // Run before the model removes the link: the source must regenerate without the target.
    void Disconnect() override;
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;

    // Each setter renames the link after its ends ("Trunk->Branches").
    virtual void SetSource(CGenerator* pSource);
    virtual void SetTarget(CGenerator* pTarget);
    virtual CGenerator* GetSource() const;
    virtual CGenerator* GetTarget() const;

private:
    void UpdateName();

    CGenerator* m_pSource = nullptr; // not owned
    CGenerator* m_pTarget = nullptr; // not owned
};
