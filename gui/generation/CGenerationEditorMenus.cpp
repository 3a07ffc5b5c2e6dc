/*
 * Builds the editor's pop-up menus afresh each time they are shown, so check marks and greyed
 * entries reflect the state at that moment. The Show methods create a menu on the stack, let a
 * Build method fill it and run it at the pointer. Entries are connected straight to the editor's
 * slots, which take no argument; where a slot needs to know the choice, the entry's data carries
 * it: a template path, a template index, a force index or a mode number.
 */
#include "gui/generation/CGenerationEditor.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyClipboard.h"
#include "framework/ZelSysApp.h"
#include "gui/generation/CGenerationEditorHost.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>

#include <algorithm>
#include <map>

bool CGenerationEditor::s_bMenuGuard = true;

namespace
{

// A template file's title: leading underscores gone, the others blanks, no extension.
QString GenEdTemplateTitle(const QString& strFileName, const QString& strExtension)
{
    QString strTitle = strFileName;
    while (strTitle.startsWith(u'_'))
        strTitle.remove(0, 1);
    // Leading underscores have to be gone by now, or they would become leading blanks. With the
    // extension avt, "__Big_Tree.avt" ends as "Big Tree"; the chop takes the dot as well.
    strTitle.replace(u'_', u' ');
    if (!strExtension.isEmpty() && strTitle.endsWith(u'.' + strExtension, Qt::CaseInsensitive))
        strTitle.chop(strExtension.size() + 1);
    return strTitle;
}

// The slot is called on pEditor when the entry is chosen. A tab in the text splits off what Qt
// shows in the shortcut column; it is display only and registers no key.
QAction* GenEdAddAction(QMenu* pMenu, const QString& strText, CGenerationEditor* pEditor,
                        void (CGenerationEditor::*pSlot)(), bool bEnabled = true)
{
    QAction* pAction = pMenu->addAction(strText, pEditor, pSlot);
    pAction->setEnabled(bEnabled);
    return pAction;
}

QAction* GenEdAddCheck(QMenu* pMenu, const QString& strText, CGenerationEditor* pEditor,
                       void (CGenerationEditor::*pSlot)(), bool bChecked, const QVariant& data = QVariant())
{
    QAction* pAction = pMenu->addAction(strText, pEditor, pSlot);
    pAction->setCheckable(true);
    // Setting the mark from code does not emit triggered, so the slot does not run while the menu
    // is being built.
    pAction->setChecked(bChecked);
    pAction->setData(data);
    return pAction;
}

} // namespace

// The path is found at the first call and kept, so a folder created later is not noticed. The
// Combined subfolder wins where it exists; the fallback is not tested here, BuildAddMenu does
// that.
const QString& CGenerationEditor::GetTemplateRoot()
{
    if (m_strTemplateRoot.isEmpty())
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        const QString strFolder = pApp != nullptr ? pApp->GetAppDirectory() : QString();
        m_strTemplateRoot = strFolder + QStringLiteral("/../templates/Combined");
        if (!QDir(m_strTemplateRoot).exists())
            m_strTemplateRoot = strFolder + QStringLiteral("/../templates");
    }
    return m_strTemplateRoot;
}

// The host decides when there is one; without it an active document counts as a tree window.
bool CGenerationEditor::HasActiveTreeWindow() const
{
    if (m_pHost != nullptr)
        return m_pHost->HasActiveTreeWindow();
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->GetActiveDocument() != nullptr;
}

// exec returns after the menu has closed, so the local menu with its submenus and actions lives as
// long as it is on screen.
void CGenerationEditor::ShowGeneratorMenu(bool bFromRibbon)
{
    QMenu menu;
    BuildGeneratorMenu(&menu, bFromRibbon);
    menu.exec(QCursor::pos());
}

void CGenerationEditor::ShowBackgroundMenu(bool bFromRibbon)
{
    QMenu menu;
    BuildBackgroundMenu(&menu, bFromRibbon);
    menu.exec(QCursor::pos());
}

void CGenerationEditor::ShowAddMenu()
{
    QMenu menu;
    BuildAddMenu(&menu, QString());
    menu.exec(QCursor::pos());
}

// Walks the selection once to collect what the entries depend on, then adds them from top to
// bottom. Some entries are greyed when they do not apply, others are left out: adding geometry,
// upgrading legacy generators, pasting properties and the two conversions.
void CGenerationEditor::BuildGeneratorMenu(QMenu* pMenu, bool bFromRibbon)
{
    bool bAnySelected = false;
    bool bAnyHandDrawn = false;
    bool bAllBatched = true;
    bool bAllLeafMesh = true;
    bool bAnySupportsHandDrawing = false;
    bool bAnyAcceptsChildren = false;
    bool bClipboard = false;
    bool bPasteInto = false;
    int nSelected = 0;
    // Without a model or an active tree window the loop and the generator clipboard are skipped,
    // so the entries that depend on these flags stay greyed.
    if (m_pModel != nullptr && HasActiveTreeWindow())
    {
        for (CGenerator* pGenerator : m_pModel->GetGenerators())
        {
            if (!pGenerator->IsSelected())
                continue;
            ++nSelected;
            bAnySelected = true;
            bAnyHandDrawn = bAnyHandDrawn || pGenerator->IsHandDrawn();
            // A generator without a template node gets an empty key, which matches neither leaf
            // type and so rules out both conversions.
            const CNode* pNode = pGenerator->GetTemplateNode();
            const QString strKey = pNode != nullptr ? pNode->GetTypeKey() : QString();
            bAllBatched = bAllBatched && strKey == QLatin1String("BatchedLeaf");
            bAllLeafMesh = bAllLeafMesh && strKey == QLatin1String("Leaf Mesh");
            bAnySupportsHandDrawing = bAnySupportsHandDrawing || (pNode != nullptr && pNode->CanBeHandDrawn());
            bAnyAcceptsChildren = bAnyAcceptsChildren || (pNode != nullptr && pNode->AcceptsChildGenerators());
        }
        bClipboard = g_clipboard.IsValid();
        // Pasting into needs something selected to receive it, and a clipboard flagged as holding
        // a single generator.
        bPasteInto = bAnySelected && g_bClipboardSingleGenerator;
    }
    bool bLegacySpines = false;
    bool bLegacyLeaves = false;
    FindLegacyGenerators(bLegacySpines, bLegacyLeaves);

    if (bAnyAcceptsChildren)
        BuildAddMenu(pMenu->addMenu(tr("Add geometry to selected")), QString());
    GenEdAddAction(pMenu, tr("Save selected as template..."), this, &CGenerationEditor::SlotSaveAsTemplate,
                   bAnySelected);
    pMenu->addSeparator();
    if (bLegacySpines || bLegacyLeaves)
    {
        GenEdAddAction(pMenu, tr("Upgrade legacy generator(s)..."), this,
                       &CGenerationEditor::SlotUpgradeLegacyGenerators);
        pMenu->addSeparator();
    }
    AddGeometryForceActions(pMenu);
    pMenu->addSeparator();
    AddHandDrawingMenu(this, pMenu, bAnyHandDrawn, bAnySupportsHandDrawing);
    pMenu->addSeparator();
    GenEdAddAction(pMenu, tr("Toggle visibility\tH"), this, &CGenerationEditor::SlotToggleVisibility);
    pMenu->addSeparator();
    GenEdAddAction(pMenu, tr("Clear node edits"), this, &CGenerationEditor::SlotClearNodeEdits);
    GenEdAddAction(pMenu, tr("Select nodes with edits"), this, &CGenerationEditor::SlotSelectNodesWithEdits);
    GenEdAddAction(pMenu, tr("Select and reveal hidden nodes"), this,
                   &CGenerationEditor::SlotSelectAndRevealHiddenNodes);
    pMenu->addSeparator();
    GenEdAddAction(pMenu, tr("Clear freehand edits"), this, &CGenerationEditor::SlotClearFreehandEdits);
    pMenu->addSeparator();
    GenEdAddAction(pMenu, tr("Randomize selected"), this, &CGenerationEditor::SlotRandomize);

    QMenu* pVariance = pMenu->addMenu(tr("Variance"));
    GenEdAddAction(pVariance, tr("Clear"), this, &CGenerationEditor::SlotClearVariances);
    pVariance->addSeparator();
    GenEdAddAction(pVariance, tr("All uniform"), this, &CGenerationEditor::SlotUniformVariances);
    GenEdAddAction(pVariance, tr("All gaussian"), this, &CGenerationEditor::SlotGaussianVariances);
    GenEdAddAction(pVariance, tr("All cohesive"), this, &CGenerationEditor::SlotCohesiveVariances);
    GenEdAddAction(pVariance, tr("All blended"), this, &CGenerationEditor::SlotBlendedVariances);

    pMenu->addSeparator();
    QMenu* pSelect = pMenu->addMenu(tr("Select"));
    // These entries take one generator as their model or starting point, so two selected ones grey
    // them just as none does.
    const bool bOne = nSelected == 1;
    GenEdAddAction(pSelect, tr("All like selected\tShift+L"), this, &CGenerationEditor::SlotSelectAllLike, bOne);
    GenEdAddAction(pSelect, tr("All like selected, same color"), this, &CGenerationEditor::SlotSelectAllLikeSameColor,
                   bOne);
    GenEdAddAction(pSelect, tr("All like selected at this level"), this, &CGenerationEditor::SlotSelectAllLikeLevel,
                   bOne);
    pSelect->addSeparator();
    GenEdAddAction(pSelect, tr("All descendants\tShift+D"), this, &CGenerationEditor::SlotSelectAllDescendants, bOne);
    GenEdAddAction(pSelect, tr("All descendants like selected"), this,
                   &CGenerationEditor::SlotSelectAllLikeDescendants, bOne);
    GenEdAddAction(pSelect, tr("All descendants like selected, same color"), this,
                   &CGenerationEditor::SlotSelectAllLikeDescendantsSameColor, bOne);

    pMenu->addSeparator();
    GenEdAddAction(pMenu, tr("Cut\tCtrl+X"), this, &CGenerationEditor::SlotCut);
    GenEdAddAction(pMenu, tr("Copy\tCtrl+C"), this, &CGenerationEditor::SlotCopy);
    GenEdAddAction(pMenu, tr("Paste\tCtrl+V"), this, &CGenerationEditor::SlotPaste, bClipboard);
    GenEdAddAction(pMenu, tr("Paste into\tCtrl+Shift+V"), this, &CGenerationEditor::SlotPasteInto, bPasteInto);
    const SPropertyClipboard& properties = ZelPropertyClipboard();
    if (!properties.m_strLabel.isEmpty())
    {
        // Asked while the menu is being built; here the answer only decides whether the entry can
        // be clicked. The entry shows the clipboard's label, and without a label there is no
        // entry.
        const bool bCanPaste =
            m_pModel != nullptr && m_pModel->PasteProperties(properties.m_aValues, QString(), nullptr, true);
        GenEdAddAction(pMenu, QStringLiteral("Paste '") + properties.m_strLabel + u'\'', this,
                       &CGenerationEditor::SlotPasteProperties, bCanPaste);
    }
    GenEdAddAction(pMenu, tr("Duplicate\tCtrl+D"), this, &CGenerationEditor::SlotDuplicate);
    pMenu->addSeparator();
    GenEdAddAction(pMenu, tr("Rename\tF2"), this, &CGenerationEditor::SlotRename, bAnySelected);
    GenEdAddAction(pMenu, tr("Delete\tDel"), this, &CGenerationEditor::SlotDelete, bAnySelected);

    QMenu* pColors = pMenu->addMenu(tr("Icon colors"));
    GenEdAddAction(pColors, tr("Background..."), this, &CGenerationEditor::SlotSetBackgroundColor, bAnySelected);
    GenEdAddAction(pColors, tr("Reset"), this, &CGenerationEditor::SlotResetBackgroundColor);
    pColors->addSeparator();
    GenEdAddAction(pColors, tr("Foreground..."), this, &CGenerationEditor::SlotSetForegroundColor, bAnySelected);
    GenEdAddAction(pColors, tr("Reset"), this, &CGenerationEditor::SlotResetForegroundColor);

    // The selection has to be of one kind throughout, so at most one of the two conversions is
    // offered; a mixed selection gets neither.
    if (bAllBatched)
        GenEdAddAction(pMenu, tr("Convert to 'Leaf Mesh'"), this, &CGenerationEditor::SlotConvertToLeafMesh);
    else if (bAllLeafMesh)
        GenEdAddAction(pMenu, tr("Convert to 'Batched Leaves'"), this, &CGenerationEditor::SlotConvertToBatchedLeaf);
    if (!bFromRibbon)
    {
        pMenu->addSeparator();
        AddLayoutActions(this, pMenu);
    }
    pMenu->addSeparator();
    GenEdAddAction(pMenu, tr("Revert to saved"), this, &CGenerationEditor::RevertSelected);
}

// The ribbon variant has neither the add submenu nor Randomize. The layout actions are in both
// variants, whereas the generator menu drops them for the ribbon.
void CGenerationEditor::BuildBackgroundMenu(QMenu* pMenu, bool bFromRibbon)
{
    if (bFromRibbon)
    {
        AddLayoutActions(this, pMenu);
        pMenu->addSeparator();
    }
    else
    {
        BuildAddMenu(pMenu->addMenu(tr("Add geometry")), QString());
        pMenu->addSeparator();
        AddLayoutActions(this, pMenu);
        pMenu->addSeparator();
        GenEdAddAction(pMenu, tr("Randomize"), this, &CGenerationEditor::SlotRandomize);
    }
    GenEdAddAction(pMenu, tr("Paste\tCtrl+V"), this, &CGenerationEditor::SlotPaste,
                   HasActiveTreeWindow() && g_clipboard.IsValid());
    pMenu->addSeparator();
    // Two entries show one flag from both sides, so exactly one of them is marked.
    GenEdAddCheck(pMenu, tr("Show all names"), this, &CGenerationEditor::SlotShowAllNames, s_bShowAllNames);
    GenEdAddCheck(pMenu, tr("Show selected names"), this, &CGenerationEditor::SlotShowSelectedNames, !s_bShowAllNames);
    pMenu->addSeparator();
    // The position in this array is the statistics mode: it is compared with m_nStatisticsMode and
    // stored as the entry's data. Reordering the texts would change what a mode means, so "Average
    // time" has to stay at 2.
    const char* const apStatistics[] = {"No statistics", "Total time", "Average time", "Polygon count"};
    for (int i = 0; i < 4; ++i)
        GenEdAddCheck(pMenu, tr(apStatistics[i]), this, &CGenerationEditor::SlotTimes, m_nStatisticsMode == i, i);
    pMenu->addSeparator();
    GenEdAddAction(pMenu, tr("Revert all to saved"), this, &CGenerationEditor::RevertAll);
}

void CGenerationEditor::AddLayoutActions(CGenerationEditor* pReceiver, QMenu* pMenu)
{
    GenEdAddAction(pMenu, tr("Zoom all\tA"), pReceiver, &CGenerationEditor::SlotZoomAll);
    GenEdAddAction(pMenu, tr("Layout generators"), pReceiver, &CGenerationEditor::SlotArrangeGenerators);
    QMenu* pStyle = pMenu->addMenu(tr("Style"));
    GenEdAddCheck(pStyle, tr("Standard"), pReceiver, &CGenerationEditor::SlotStandard, !s_bCompact);
    GenEdAddCheck(pStyle, tr("Compact"), pReceiver, &CGenerationEditor::SlotCompact, s_bCompact);
    QMenu* pOrientation = pMenu->addMenu(tr("Orientation"));
    // Under automatic orientation s_bLandscape still holds the current choice, but it must not
    // mark an entry; testing s_bAutoOrient as well leaves exactly one of the three marked. The
    // data 0, 1 or 2 tells the shared slot which one was picked.
    GenEdAddCheck(pOrientation, tr("Portrait"), pReceiver, &CGenerationEditor::SlotOrganize,
                  !s_bAutoOrient && !s_bLandscape, 0);
    GenEdAddCheck(pOrientation, tr("Landscape"), pReceiver, &CGenerationEditor::SlotOrganize,
                  !s_bAutoOrient && s_bLandscape, 1);
    GenEdAddCheck(pOrientation, tr("Automatic"), pReceiver, &CGenerationEditor::SlotOrganize, s_bAutoOrient, 2);
    GenEdAddAction(pMenu, tr("Make all generator names unique"), pReceiver, &CGenerationEditor::SlotUniqueNames);
}

void CGenerationEditor::AddGeometryForceActions(QMenu* pMenu)
{
    GenEdAddAction(pMenu, tr("Make geometry force from selected"), this,
                   &CGenerationEditor::SlotAddGeneratorMeshForce);
    QMenu* pActions = pMenu->addMenu(tr("Geometry force actions"));
    // Indices into the model's force list, not places in the submenu. If force 0 is of another
    // type and forces 1 and 2 qualify, the entries carry 1 and 2, so the list must not change
    // between filling and choosing.
    std::vector<int> anForces;
    if (m_pModel != nullptr)
    {
        const std::vector<CForceObject*>& apForces = m_pModel->GetForces();
        for (int i = 0; i < int(apForces.size()); ++i)
        {
            const CForceObject* pForce = apForces[size_t(i)];
            if (pForce != nullptr && pForce->GetForceType() == CForceObject::knTypeGeometry &&
                pForce->GetSourceMode() == CForceObject::knSourceGenerators)
                anForces.push_back(i);
        }
    }
    if (anForces.empty())
    {
        pActions->setEnabled(false);
    }
    else
    {
        const bool bIcons = HasActiveTreeWindow() && m_pHost != nullptr;
        const std::pair<const char*, void (CGenerationEditor::*)()> aSubmenus[] = {
            {"Add selected to", &CGenerationEditor::SlotAddToForce},
            {"Remove selected from", &CGenerationEditor::SlotRemoveFromForce},
            {"Replace with selected in", &CGenerationEditor::SlotReplaceInForce}};
        for (const auto& submenu : aSubmenus)
        {
            QMenu* pSubmenu = pActions->addMenu(tr(submenu.first));
            for (int nIndex : anForces)
            {
                // Not null, since null entries were filtered out when the indices were collected.
                CForceObject* pForce = m_pModel->GetForces()[size_t(nIndex)];
                QAction* pAction = pSubmenu->addAction(pForce->GetName(), this, submenu.second);
                pAction->setData(nIndex);
                if (bIcons)
                {
                    ZelProperty* pColor = pForce->FindProperty(QStringLiteral("Force:Color"));
                    // A force without that property passes 0, which the host takes as untinted.
                    m_pHost->SetForceActionIcon(pAction, pForce->GetForceType(),
                                                pColor != nullptr ? pColor->GetValue().GetWord() : 0u);
                }
            }
        }
    }
    // The generator menu adds a separator of its own after this one; QMenu by default merges
    // neighbouring separators into one.
    pMenu->addSeparator();
}

void CGenerationEditor::AddHandDrawingMenu(CGenerationEditor* pReceiver, QMenu* pMenu, bool bAnyHandDrawn,
                                           bool bAnySupportsHandDrawing)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strFolder = pApp != nullptr ? pApp->GetAppDirectory() : QString();
    QMenu* pHand = pMenu->addMenu(tr("Hand drawing"));
    // Both flags come from the whole selection and may be true of different generators. Hand drawn
    // generators alone do not enable the entries if none of the selected ones supports hand
    // drawing.
    const bool bDrawn = bAnyHandDrawn && bAnySupportsHandDrawing;
    GenEdAddAction(pHand, tr("Clear"), pReceiver, &CGenerationEditor::SlotClearHandDrawn, bDrawn);
    pHand->addSeparator();
    GenEdAddAction(pHand, tr("Draw into selected\tT"), pReceiver, &CGenerationEditor::SlotTarget, bDrawn)
        ->setIcon(QIcon(strFolder + QStringLiteral("/../app_data/Generation Toolbar/target.png")));
    GenEdAddAction(pHand, tr("Toggle lock on selected\tL"), pReceiver, &CGenerationEditor::SlotToggleLock, bDrawn)
        ->setIcon(QIcon(strFolder + QStringLiteral("/../app_data/Generation Toolbar/lock.png")));
    pHand->addSeparator();
    GenEdAddAction(pHand, tr("Convert to hand drawn"), pReceiver, &CGenerationEditor::SlotConvertToHandDrawn,
                   bAnySupportsHandDrawing);
}

// Lists one folder and calls itself for each subfolder, so the whole template tree is read from
// disk when the menu is built. An empty strFolder means the root; the subfolder calls pass a full
// path, and that difference decides who gets the closing entries.
void CGenerationEditor::BuildAddMenu(QMenu* pMenu, const QString& strFolder)
{
    const QString strRoot = GetTemplateRoot();
    const QString strPath = strFolder.isEmpty() ? strRoot : strFolder;
    const QDir folder(strPath);
    if (folder.exists())
    {
        // Leaving out symbolic links keeps a link back to a parent folder from recursing without
        // end. The entries come in the order the file system delivers them, not by name.
        const QFileInfoList aEntries =
            folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::Readable | QDir::NoDotAndDotDot,
                                 QDir::Unsorted);
        for (const QFileInfo& entry : aEntries)
        {
            if (entry.isDir())
            {
                // Folder names lose their underscores entirely, unlike file titles: "_Pine_Trees"
                // becomes "PineTrees".
                QString strTitle = entry.fileName();
                strTitle.remove(u'_');
                BuildAddMenu(pMenu->addMenu(strTitle), entry.absoluteFilePath());
                continue;
            }
            const QString strName = entry.fileName();
            // A name without a dot gets an empty extension and falls through both tests, so the
            // file is ignored, as is one that is neither AVT nor SEP. Upper and lower case make no
            // difference.
            const int nDot = strName.lastIndexOf(u'.');
            const QString strExtension = nDot >= 0 ? strName.mid(nDot + 1) : QString();
            if (strExtension.toUpper() == QLatin1String("AVT"))
            {
                pMenu->addAction(GenEdTemplateTitle(strName, strExtension), this, &CGenerationEditor::SlotAddTemplate)
                    ->setData(entry.absoluteFilePath());
            }
            else if (strExtension.toUpper() == QLatin1String("SEP"))
            {
                // A SEP file contributes nothing but a separator at its place in the listing; its
                // content is not read.
                pMenu->addSeparator();
            }
        }
    }
    // Subfolders stop here, so the default generators and the file entry appear once, at the end
    // of the top menu.
    if (strPath != strRoot)
        return;
    pMenu->addSeparator();
    QMenu* pDefaults = pMenu->addMenu(tr("Default generator"));
    if (m_pModel != nullptr)
    {
        // By display name; of two templates with one name the later one is offered.
        std::map<QString, int> mapDefaults;
        // Templates 0 to 4 are left out, and null entries are skipped.
        for (std::uint32_t i = 5; i < m_pModel->GetNodeTemplateCount(); ++i)
        {
            if (const CNode* pNode = m_pModel->GetNodeTemplate(i))
                mapDefaults[pNode->GetDisplayName()] = int(i);
        }
        // Sorted by the UTF-8 bytes of the name, so plain capitals come before small letters:
        // "Zinnia" stands ahead of "aspen". The map has made the names unique, so no two entries
        // tie.
        std::vector<std::pair<QByteArray, std::pair<QString, int>>> aSorted;
        for (const auto& entry : mapDefaults)
            aSorted.push_back({entry.first.toUtf8(), entry});
        std::sort(aSorted.begin(), aSorted.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : aSorted)
            pDefaults->addAction(entry.second.first, this, &CGenerationEditor::SlotAddDefault)
                ->setData(entry.second.second);
    }
    pMenu->addAction(tr("From file..."), this, &CGenerationEditor::SlotAddTemplateFromFile);
}
