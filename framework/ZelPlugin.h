#pragma once

#include "framework/SGUID.h"
#include "framework/ZelSandboxIcon.h"

#include <QString>

class ZelMasterXMLInterface;

// An object with a class identifier, a type key for files and hooks for its own document data.
class ZelPlugin : public ZelSandboxIcon
{
public:
    ZelPlugin() = default;
    ~ZelPlugin() override;

    // The type key is what the icon layer shows as type name.
    QString GetTypeName() const override;

    // Fixed per concrete class.
    virtual SGUID GetClassId() const = 0;
    // The class's key in files ("TreeModel", node type keys, ...).
    virtual QString GetTypeKey() const = 0;
    virtual QString GetHelpFile() const;
    // True while the object still has work for further idle steps.
    virtual bool IsAnimating();
    // Data other than properties, written and read inside the object's element.
    virtual void WriteExtraXml(ZelMasterXMLInterface& xml);
    virtual void ReadExtraXml(ZelMasterXMLInterface& xml);
};
