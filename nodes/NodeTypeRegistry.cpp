/*
 * Maps class names to factory functions in one process-wide table behind a mutex. Registration,
 * lookup and listing each take the lock for themselves, and creation goes through the lookup.
 */
#include "nodes/NodeTypeRegistry.h"

#include <QHash>

#include <mutex>

namespace
{
// Built on first use, since registrations run from static constructors in any order.
struct SRegistry
{
    std::mutex m_lock;
    QHash<QString, FNodeFactory> m_factories;
};

SRegistry& Registry()
{
    static SRegistry s_registry;
    return s_registry;
}
} // namespace

FNodeFactory RegisterNodeType(const QString& strClassName, FNodeFactory pFactory)
{
    SRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.m_lock);
    // Read before the table changes, under the same lock, so no other registration can slip in
    // between.
    const FNodeFactory pPrevious = registry.m_factories.value(strClassName, nullptr);
    if (pFactory)
        registry.m_factories.insert(strClassName, pFactory);
    else
        registry.m_factories.remove(strClassName);
    return pPrevious;
}

FNodeFactory FindNodeFactory(const QString& strClassName)
{
    SRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.m_lock);
    return registry.m_factories.value(strClassName, nullptr);
}

CNode* CreateNodeOfType(const QString& strClassName)
{
    const FNodeFactory pFactory = FindNodeFactory(strClassName);
    // The lookup has released the lock by now, so a factory may use the registry itself; the mutex
    // is not recursive.
    return pFactory ? pFactory() : nullptr;
}

QStringList GetRegisteredNodeTypes()
{
    SRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.m_lock);
    QStringList astrNames = registry.m_factories.keys();
    // QHash gives its keys in no fixed order.
    astrNames.sort();
    return astrNames;
}

SNodeTypeRegistration::SNodeTypeRegistration(const char* szClassName, FNodeFactory pFactory)
{
    RegisterNodeType(QString::fromLatin1(szClassName), pFactory);
}
