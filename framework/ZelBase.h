#pragma once

#include <QString>

// Root of every framework object: an optional name and the hooks the scene calls on any object.
class ZelBase
{
public:
    ZelBase() = default;
    ZelBase(const ZelBase&) = default;
    ZelBase& operator=(const ZelBase&) = default;

    virtual ~ZelBase();

    // "undefined" while the object has no name.
    virtual QString GetName() const;
    // An empty text leaves the object unnamed; always true here.
    virtual bool SetName(const QString& strName);
    // Releases links to other objects before the object leaves the scene.
    virtual void Disconnect();
    virtual void OnObjectRemoved(ZelBase* pObject);
    virtual void UpdateManipulator();

    // Print "<error>Name - text\n<flush>" (or "<warning>...") through the application. Always 0.
    [[gnu::format(printf, 2, 3)]] static int ReportError(const ZelBase* pObject, const char* szFormat, ...);
    [[gnu::format(printf, 2, 3)]] static int ReportWarning(const ZelBase* pObject, const char* szFormat, ...);

private:
    QString m_strName; // null while unnamed
};
