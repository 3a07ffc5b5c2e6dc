#pragma once

#include <QString>
#include <QStringList>

class CNode;

// Node classes register a factory under their class name ("CBranchNode") at start-up, so that code
// that may not include concrete node types (the tree model, readers) can still make nodes of a type.
using FNodeFactory = CNode* (*)();

// Registers the factory of a node class; a later registration under the same name replaces the
// earlier one, and a null factory removes it. Returns the factory it replaced, or null, so that a
// caller can restore it.
FNodeFactory RegisterNodeType(const QString& strClassName, FNodeFactory pFactory);
FNodeFactory FindNodeFactory(const QString& strClassName);
// A new node of the class, or null when no factory is registered under the name.
CNode* CreateNodeOfType(const QString& strClassName);
QStringList GetRegisteredNodeTypes();

// Registers at start-up: `static const SNodeTypeRegistration s_registration("CBranchNode", ...);`
struct SNodeTypeRegistration
{
    SNodeTypeRegistration(const char* szClassName, FNodeFactory pFactory);
};
