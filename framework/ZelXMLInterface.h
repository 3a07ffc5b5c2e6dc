#pragma once

#include <memory>

class ZelXMLInterfaceDef;

// Owns the document behind the XML interface; the operations live in ZelMasterXMLInterface.
class ZelXMLInterface
{
public:
    ZelXMLInterface();
    ZelXMLInterface(const ZelXMLInterface&) = delete;
    ZelXMLInterface& operator=(const ZelXMLInterface&) = delete;

    virtual ~ZelXMLInterface(); // defined where ZelXMLInterfaceDef is complete

protected:
    std::unique_ptr<ZelXMLInterfaceDef> m_pDef;
};
