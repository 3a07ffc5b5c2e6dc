#pragma once

#include <QString>

#include <functional>

class CTreeDocument;
class CTreeModel;
class QWidget;

// What the atlas maker asks of the window around it: the tree it works on, the save prompt, and a
// new tree of its own that is filled, saved and opened. The main window implements it.
class IAtlasMakerHost
{
public:
    virtual ~IAtlasMakerHost() = default;

    // The active tree window's document; null without one.
    virtual CTreeDocument* GetAtlasDocument() = 0;
    // Empty when cancelled; pstrFilter receives the filter the user chose.
    virtual QString AskAtlasFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                     const QString& strSuggested, QString* pstrFilter) = 0;
    // Builds a tree window of its own off screen (light preset 0), lets fnFill fill its library and
    // saves its document at strPath by the document's own save; false when that save fails.
    virtual bool SaveNewTree(const QString& strPath, const std::function<void(CTreeModel&)>& fnFill) = 0;
    // Opens the model file in a window and clears the selection.
    virtual void OpenSavedTree(const QString& strPath) = 0;
};
