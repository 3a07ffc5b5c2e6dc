/*
 * Builds the menus for forces, collision objects, cameras, projectors and mesh helpers, creates
 * such objects, and selects or hides them by kind. Menu actions carry their meaning with them: a
 * code or an object pointer in data() and the kind in the SceneKind property, which slots read
 * back through sender(). The creating methods get an object from the model, set it up, pass it to
 * AddObject and record an undo step. Cameras, forces and mesh helpers can be placed by
 * m_vecPickStart and m_vecPickEnd, which must hold the wanted pick by then.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CSVGIconEngine.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "render/views/CProjection.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CCollisionObject.h"
#include "scene/helpers/CGeoCapture.h"
#include "scene/helpers/CProjector.h"
#include "scene/helpers/CSceneCamera.h"

#include <QAction>
#include <QColor>
#include <QMenu>
#include <QVariant>

#include <algorithm>
#include <functional>

namespace
{
// Indexed by force type, so the order has to follow the type numbers. SetForceIcon takes the
// array's length as its upper limit.
constexpr const char* kapSceneForceIcons[] = {"arrow-down-left", "magnet", "gnarl", "twist",  "spiral", "planar",
                                              "cube-transparent", "arrow-u-down-left", "sun", "wind", "knife"};
constexpr int knSceneGeometryForce = 6;
// A force code below 11 is a force type, and one from 11 up names a mesh: code 13 means a geometry
// force (type 6) with mesh 13 - 11 = 2 of the asset list. FillAddForceMenu also uses this as the
// end of the type range, so a new force type has to move it.
constexpr int knSceneFirstMeshCode = 11;

// The void* is made from a ZelDisplayObject*, so the reader must cast back to exactly that type.
// Casting straight to a derived class could yield a wrong address.
QVariant SceneObjectData(ZelDisplayObject* pObject)
{
    return QVariant::fromValue(static_cast<void*>(pObject));
}

// The entries that list the objects of one kind: visibility, select all and one per object.
void AddSceneObjectList(CTreeWindow* pWindow, QMenu* pMenu, const std::vector<ZelDisplayObject*>& apObjects,
                        const QString& strToggle, int nKind, const std::function<void(QAction*, ZelDisplayObject*)>& icon)
{
    if (!apObjects.empty())
    {
        // pWindow is the connection's context object, so Qt drops the connection when the window
        // is destroyed and the lambda is not left with a dangling pointer.
        QObject::connect(pMenu->addAction(strToggle), &QAction::triggered, pWindow,
                         [pWindow, nKind] { pWindow->ToggleKindVisibility(nKind); });
        pMenu->addSeparator();
    }
    if (apObjects.size() >= 2)
    {
        QAction* pAll = pMenu->addAction(QObject::tr("Select all"), pWindow, &CTreeWindow::SlotSelectSceneObject);
        // This is an int, not a pointer. SlotSelectSceneObject asks for a void*, which an int
        // variant cannot supply, and gets null, its sign for the whole kind.
        pAll->setData(QVariant::fromValue(nKind));
        pAll->setProperty("SceneKind", nKind);
        pMenu->addSeparator();
    }
    bool bListed = false;
    for (ZelDisplayObject* pObject : apObjects)
    {
        // The end of a mesh helper gets no entry. Its start stands for the pair, and
        // SlotSelectSceneObject selects the buddy along with it.
        auto* pCapture = dynamic_cast<CGeoCapture*>(pObject);
        if (pCapture != nullptr && pCapture->GetCaptureType() == CGeoCapture::knEnd)
            continue;
        QAction* pAction = pMenu->addAction(pObject->GetName(), pWindow, &CTreeWindow::SlotSelectSceneObject);
        pAction->setData(SceneObjectData(pObject));
        pAction->setProperty("SceneKind", nKind);
        // Projectors and mesh helpers pass an empty function and get no icon; calling an empty
        // std::function would throw.
        if (icon)
            icon(pAction, pObject);
        bListed = true;
    }
    if (bListed)
        pMenu->addSeparator();
}

// Returns a vector of its own, so ToggleKindVisibility can erase entries without touching the
// model's list. Projectors have no case and are also what an unknown kind yields.
std::vector<ZelDisplayObject*> SceneObjectsOfKind(const CTreeModel& model, int nKind)
{
    switch (nKind)
    {
    case CTreeWindow::SK_CAMERAS: return model.GetSceneCameras();
    case CTreeWindow::SK_COLLISION_OBJECTS: return model.GetCollisionObjects();
    case CTreeWindow::SK_FORCES: return {model.GetForces().begin(), model.GetForces().end()};
    case CTreeWindow::SK_MESH_HELPERS: return model.GetGeoCaptures();
    default: return model.GetProjectors();
    }
}

// A camera without the Settings:Type property counts as perspective.
bool IsSceneCameraOrtho(ZelDisplayObject* pCamera)
{
    ZelProperty* pType = pCamera->FindProperty(QStringLiteral("Settings:Type"));
    return pType != nullptr && pType->GetInt() == CSceneCamera::kOrthographic;
}

// GetShape hands out the whole shape, of which only the capsule flag is used here. An object of
// another class gives false and so ends up with the sphere icon.
bool IsSceneCapsule(ZelDisplayObject* pObject)
{
    auto* pCollision = dynamic_cast<CCollisionObject*>(pObject);
    if (pCollision == nullptr)
        return false;
    SVector3 vecCentre;
    SVector3 vecEnd;
    float fRadius = 0.0f;
    bool bCapsule = false;
    QString strUser;
    pCollision->GetShape(vecCentre, fRadius, bCapsule, vecEnd, strUser);
    return bCapsule;
}

// Geometry forces that are part of the model itself keep their visibility.
bool IsModelGeometryForce(ZelDisplayObject* pObject)
{
    auto* pForce = dynamic_cast<CForceObject*>(pObject);
    if (pForce == nullptr || pForce->GetForceType() != knSceneGeometryForce)
        return false;
    // Either property is enough, and a missing one counts as not set. Forces of other types have
    // returned by now and stay subject to the visibility toggle.
    ZelProperty* pSource = pForce->FindProperty(QStringLiteral("Mesh:Source"));
    ZelProperty* pInclude = pForce->FindProperty(QStringLiteral("Mesh:Include in model"));
    return (pSource != nullptr && pSource->GetInt() == 1) || (pInclude != nullptr && pInclude->GetBool());
}
// A listed force shows its type's icon in its own colour.
void SetSceneForceIcon(QAction* pAction, ZelDisplayObject* pObject)
{
    // The cast is unchecked, so only forces may be passed in. Both users keep to that by calling
    // this for the SK_FORCES list alone.
    auto* pForce = static_cast<CForceObject*>(pObject);
    ZelProperty* pColor = pForce->FindProperty(QStringLiteral("Force:Color"));
    CTreeWindow::SetForceIcon(pAction, pForce->GetForceType(), pColor != nullptr ? pColor->GetValue().GetWord() : 0u);
}
} // namespace

// ---- Icons ----

void CTreeWindow::SetCameraIcon(QAction* pAction, bool bOrtho)
{
    pAction->setIcon(CSVGIconEngine::Icon(bOrtho ? QStringLiteral("ortho") : QStringLiteral("perspective")));
}

void CTreeWindow::SetCollisionObjectIcon(QAction* pAction, bool bCapsule)
{
    pAction->setIcon(CSVGIconEngine::Icon(bCapsule ? QStringLiteral("capsule") : QStringLiteral("sphere")));
}

// A type outside the icon table leaves the action's icon as it is. Colour 0 stands for no colour
// and becomes a transparent tint. Other values are split by byte: 0xff0080ff gives red 255, green
// 128, blue 0 and alpha 255.
void CTreeWindow::SetForceIcon(QAction* pAction, int nType, std::uint32_t uColor)
{
    if (nType < 0 || nType >= int(std::size(kapSceneForceIcons)))
        return;
    // Packed with red in the lowest byte.
    const QColor tint = uColor == 0 ? QColor(Qt::transparent)
                                    : QColor(int(uColor & 0xff), int((uColor >> 8) & 0xff), int((uColor >> 16) & 0xff),
                                             int(uColor >> 24));
    pAction->setIcon(CSVGIconEngine::Icon(QLatin1String(kapSceneForceIcons[nType]), tint));
}

// ---- Menus ----

void CTreeWindow::AddCamerasMenu(QMenu* pMenu, bool bHideDrop)
{
    QMenu* pAdd = pMenu->addMenu(tr("Add camera"));
    if (!bHideDrop)
    {
        pAdd->addAction(tr("Drop a camera here"), this, &CTreeWindow::SlotDropCamera);
        pAdd->addSeparator();
    }
    SetCameraIcon(pAdd->addAction(tr("Perspective"), this, &CTreeWindow::SlotAddCameraPerspective), false);
    SetCameraIcon(pAdd->addAction(tr("Orthographic"), this, &CTreeWindow::SlotAddCameraOrtho), true);
    SetCameraIcon(pAdd->addAction(tr("From FBX file"), this, &CTreeWindow::SlotAddCameraFbx), true);
    AddSceneObjectList(this, pMenu, GetModel().GetSceneCameras(), tr("Toggle visibility"), SK_CAMERAS,
                       [](QAction* pAction, ZelDisplayObject* pObject) {
                           SetCameraIcon(pAction, IsSceneCameraOrtho(pObject));
                       });
}

void CTreeWindow::AddCollisionObjectsMenu(QMenu* pMenu)
{
    QMenu* pAdd = pMenu->addMenu(tr("Add collision object"));
    SetCollisionObjectIcon(pAdd->addAction(tr("Sphere"), this, &CTreeWindow::SlotAddCollisionSphere), false);
    SetCollisionObjectIcon(pAdd->addAction(tr("Capsule"), this, &CTreeWindow::SlotAddCollisionCapsule), true);
    pMenu->addAction(tr("Generate collision objects..."), this, &CTreeWindow::SlotGenerateCollisionPrimitives);
    AddSceneObjectList(this, pMenu, GetModel().GetCollisionObjects(), tr("Toggle visibility\t7"),
                       SK_COLLISION_OBJECTS, [](QAction* pAction, ZelDisplayObject* pObject) {
                           SetCollisionObjectIcon(pAction, IsSceneCapsule(pObject));
                       });
}

// Gives each action the code AddForceOfType expects: the type number for a plain force, 6 for a
// geometry force without a mesh, and 11 plus the list position for a mesh. The generators entry
// has a slot of its own and needs no code.
void CTreeWindow::FillAddForceMenu(QMenu* pAdd, bool bFromGenerators)
{
    CTreeModel& model = GetModel();
    for (int nType = 0; nType < knSceneFirstMeshCode; ++nType)
    {
        // Type 6 is offered in the Geometry submenu below, where a mesh can be chosen with it.
        if (nType == knSceneGeometryForce)
            continue;
        QAction* pAction = pAdd->addAction(CForceObject::ForceTypeName(nType), this, &CTreeWindow::SlotAddForce);
        pAction->setData(nType);
        SetForceIcon(pAction, nType, 0);
    }
    QMenu* pGeometry = pAdd->addMenu(CSVGIconEngine::Icon(QStringLiteral("cube-transparent")), tr("Geometry"));
    if (bFromGenerators)
    {
        QAction* pFromGenerators =
            pGeometry->addAction(tr("From selected generators"), this, &CTreeWindow::SlotAddForceFromGenerators);
        pFromGenerators->setEnabled(model.HasSelectedGenerator());
    }
    pGeometry->addAction(tr("No specified mesh"), this, &CTreeWindow::SlotAddForce)->setData(knSceneGeometryForce);
    // The position in this list becomes the code, and AddForceOfType fetches the names again to
    // resolve it, so both have to see the same order. Without assets the list stays empty and no
    // mesh entries appear.
    CAssets::SNameList aMeshes;
    if (model.GetAssets() != nullptr)
        model.GetAssets()->GetMeshNames(aMeshes);
    if (!aMeshes.empty())
        pGeometry->addSeparator();
    for (std::size_t i = 0; i < aMeshes.size(); ++i)
        pGeometry->addAction(QString::fromStdString(aMeshes[i].first), this, &CTreeWindow::SlotAddForce)
            ->setData(knSceneFirstMeshCode + int(i));
}

void CTreeWindow::AddForcesMenu(QMenu* pMenu)
{
    FillAddForceMenu(pMenu->addMenu(tr("Add force")), true);
    AddSceneObjectList(this, pMenu, SceneObjectsOfKind(GetModel(), SK_FORCES), tr("Toggle visibility\t6"), SK_FORCES,
                       SetSceneForceIcon);
}

// Unlike AddSceneObjectList, this shows with check marks which objects are selected and offers no
// visibility toggle. An empty kind adds nothing. The icons suit forces and collision objects;
// another kind would get the sphere.
void CTreeWindow::AddSelectKindMenu(QMenu* pMenu, int nKind)
{
    const std::vector<ZelDisplayObject*> apObjects = SceneObjectsOfKind(GetModel(), nKind);
    if (apObjects.empty())
        return;
    QAction* pAll = pMenu->addAction(tr("All"), this, &CTreeWindow::SlotSelectSceneObject);
    // A null pointer makes SlotSelectSceneObject take the whole kind.
    pAll->setData(SceneObjectData(nullptr));
    pAll->setProperty("SceneKind", nKind);
    pMenu->addSeparator();
    for (ZelDisplayObject* pObject : apObjects)
    {
        QAction* pAction = pMenu->addAction(pObject->GetName(), this, &CTreeWindow::SlotSelectSceneObject);
        pAction->setCheckable(true);
        pAction->setChecked(pObject->IsSelected());
        pAction->setData(SceneObjectData(pObject));
        pAction->setProperty("SceneKind", nKind);
        if (nKind == SK_FORCES)
            SetSceneForceIcon(pAction, pObject);
        else
            SetCollisionObjectIcon(pAction, IsSceneCapsule(pObject));
    }
}

void CTreeWindow::AddMeshHelpersMenu(QMenu* pMenu, bool bHideList)
{
    pMenu->addAction(tr("Add mesh helper"), this, &CTreeWindow::SlotAddGeoCapture);
    if (!bHideList)
        AddSceneObjectList(this, pMenu, GetModel().GetGeoCaptures(), tr("Toggle visibility\t0"), SK_MESH_HELPERS, {});
}

void CTreeWindow::AddProjectorsMenu(QMenu* pMenu, bool bHideList)
{
    QMenu* pAdd = pMenu->addMenu(tr("Add projector"));
    // The index goes to CreateProjector as the shape, so the order of these names has to match the
    // shape numbers it takes.
    constexpr const char* kapShapes[] = {"Disk", "Rectangle", "Sphere", "Cylinder", "Capsule", "Spot"};
    for (int i = 0; i < int(std::size(kapShapes)); ++i)
        pAdd->addAction(tr(kapShapes[i]), this, &CTreeWindow::SlotAddProjector)->setData(i);
    if (!bHideList)
        AddSceneObjectList(this, pMenu, GetModel().GetProjectors(), tr("Toggle visibility\t9"), SK_PROJECTORS, {});
}

void CTreeWindow::BuildSceneObjectsMenu(QMenu* pMenu)
{
    AddForcesMenu(pMenu->addMenu(CSVGIconEngine::Icon(QStringLiteral("magnet")), tr("Forces")));
    AddCollisionObjectsMenu(pMenu->addMenu(CSVGIconEngine::Icon(QStringLiteral("intersect-three")), tr("Collision objects")));
    AddCamerasMenu(pMenu->addMenu(CSVGIconEngine::Icon(QStringLiteral("camera")), tr("Scene cameras")), false);
    AddProjectorsMenu(pMenu->addMenu(CSVGIconEngine::Icon(QStringLiteral("projector")), tr("Projectors")), false);
    AddMeshHelpersMenu(pMenu->addMenu(CSVGIconEngine::Icon(QStringLiteral("line-segment")), tr("Mesh helpers")), false);
}

void CTreeWindow::SlotSceneObjectsMenu()
{
    RunPopup(&CTreeWindow::BuildSceneObjectsMenu);
    if (QWidget* pHost = GetHostWidget())
        pHost->setFocus();
}

// ---- Creation ----

void CTreeWindow::DeselectEverything()
{
    SelectionChanged(false);
}

// Last step for a new camera, collision object, projector or mesh helper. Callers have added,
// named and selected the object before this, so the undo step and the selection notice come when
// it is complete. Forces make their own undo and redraw calls.
void CTreeWindow::FinishObjectCreation(ZelDisplayObject* pObject, const QString& strUndo)
{
    // Undo of a created object removes it again, as for forces.
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->AddUndo(pObject, strUndo, true);
        pApp->SelectionChanged(false);
    }
    RequestRedraw();
}

CSceneCamera* CTreeWindow::AddSceneCamera(int nType)
{
    CTreeModel& model = GetModel();
    // Made before the camera exists, because a camera already in the model's list would count
    // against its own name.
    const QString strName =
        model.MakeUniqueCameraName(nType == CSceneCamera::kOrthographic ? QStringLiteral("Orthographic camera")
                                                                        : QStringLiteral("Perspective camera"));
    CSceneCamera* pCamera = model.CreateSceneCamera();
    if (pCamera == nullptr)
        return nullptr;
    if (ZelProperty* pType = pCamera->FindProperty(QStringLiteral("Settings:Type")))
        pType->SetInt(nType);
    pCamera->SetName(strName);
    AddObject(pCamera);
    // Has to come before SetSelected below, or the new camera would lose its selection along with
    // the rest.
    DeselectEverything();
    pCamera->SetTranslation(ComputePlacementPoint(m_vecPickStart, m_vecPickEnd));
    pCamera->SetSelected(true);
    FinishObjectCreation(pCamera, QStringLiteral("new camera"));
    return pCamera;
}

CSceneCamera* CTreeWindow::AddDroppedCamera()
{
    CTreeModel& model = GetModel();
    CSceneCamera* pCamera = model.CreateSceneCamera();
    if (pCamera == nullptr)
        return nullptr;
    AddObject(pCamera);
    DeselectEverything();
    // The active projection places the camera, with the tree's bounds as a guide, so the pick
    // points play no part. Without a projection the camera stays as the model created it.
    if (CProjection* pProjection = m_display.GetActiveProjection())
    {
        SBox boxTree;
        model.GetTreeBounds(boxTree);
        pProjection->DropCamera(pCamera, boxTree);
    }
    // The camera is in the list already and counts against its own name: the first drop is "... 2".
    pCamera->SetName(model.MakeUniqueCameraName(pCamera->GetName()));
    pCamera->SetSelected(true);
    FinishObjectCreation(pCamera, QStringLiteral("new camera"));
    return pCamera;
}

ZelDisplayObject* CTreeWindow::AddCollisionObject(bool bCapsule)
{
    CTreeModel& model = GetModel();
    CCollisionObject* pObject = model.CreateCollisionObject();
    if (pObject == nullptr)
        return nullptr;
    DeselectEverything();
    pObject->SetName(model.MakeCollisionObjectName(bCapsule ? QStringLiteral("Capsule") : QStringLiteral("Sphere")));
    pObject->SetSelected(true);
    // Starts at the origin with radius 5. The end point (0, 0, 5) is passed for a sphere as well,
    // and bCapsule tells the two shapes apart.
    pObject->SetShape(SVector3(0.0f, 0.0f, 0.0f), 5.0f, bCapsule, SVector3(0.0f, 0.0f, 5.0f));
    AddObject(pObject);
    FinishObjectCreation(pObject, QStringLiteral("new collision object"));
    // The generation editor prints the tree's count of collision objects.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(false, false);
    return pObject;
}

// nCode is a force type below 11, or 11 plus a position in the mesh list. Unlike the other Add
// methods here, this one leaves the current selection alone. Returns null if the model creates no
// force.
ZelDisplayObject* CTreeWindow::AddForceOfType(int nCode)
{
    CTreeModel& model = GetModel();
    CForceObject* pForce = model.CreateForce(nCode < knSceneFirstMeshCode ? nCode : knSceneGeometryForce);
    if (pForce == nullptr)
        return nullptr;
    pForce->SetTranslation(ComputePlacementPoint(m_vecPickStart, m_vecPickEnd));
    AddObject(pForce);
    QString strBase = pForce->GetTypeName();
    if (nCode >= knSceneFirstMeshCode)
    {
        CAssets::SNameList aMeshes;
        if (model.GetAssets() != nullptr)
            model.GetAssets()->GetMeshNames(aMeshes);
        const std::size_t nIndex = std::size_t(nCode - knSceneFirstMeshCode);
        // The list may have become shorter since the menu was built. Code 13 gives index 2 and so
        // needs at least three names; with fewer, the force keeps its type name and no mesh is
        // set.
        if (nIndex < aMeshes.size())
        {
            strBase = QString::fromStdString(aMeshes[nIndex].first);
            // The pair's second value is written, not the list position, as the two need not be
            // equal.
            if (ZelProperty* pMesh = pForce->FindProperty(QStringLiteral("Mesh:Mesh")))
                pMesh->SetInt(aMeshes[nIndex].second);
        }
    }
    pForce->SetName(model.MakeUniqueForceName(strBase, pForce));
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pForce, QStringLiteral("new force"), true);
    RequestRedraw();
    return pForce;
}

// Makes a geometry force from the generators selected at the time of the call. bPlace moves it to
// the pick point; otherwise it stays where the model created it.
ZelDisplayObject* CTreeWindow::AddForceFromGenerators(bool bPlace)
{
    CTreeModel& model = GetModel();
    std::vector<CGenerator*> apGenerators;
    // Collected before DeselectEverything, which would leave no selected generators to find.
    model.GetSelectedGenerators(apGenerators);
    DeselectEverything();
    CForceObject* pForce = model.CreateForce(knSceneGeometryForce);
    if (pForce == nullptr)
        return nullptr;
    if (bPlace)
        pForce->SetTranslation(ComputePlacementPoint(m_vecPickStart, m_vecPickEnd));
    AddObject(pForce);
    // A single generator lends the force its name, while none or several give the base name
    // "generators".
    const QString strBase = apGenerators.size() == 1 ? apGenerators.front()->GetName() : QStringLiteral("generators");
    pForce->SetName(model.MakeUniqueForceName(strBase, pForce));
    pForce->SetSourceToGenerators();
    pForce->SetGenerators(apGenerators);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pForce, QStringLiteral("new force"), true);
    RequestRedraw();
    return pForce;
}

// Creates two captures, a start and an end, that work as a pair. Only the start is selected and
// returned; the caller reaches the end through its buddy. Returns null if either could not be
// created.
ZelDisplayObject* CTreeWindow::AddMeshHelper()
{
    CTreeModel& model = GetModel();
    // Both names are fixed before the captures exist, and the end's name builds on the finished
    // start name, so the two can be told to belong together.
    const QString strStart = model.MakeUniqueGeoCaptureName(QStringLiteral("Mesh helper"), nullptr);
    const QString strEnd = model.MakeUniqueGeoCaptureName(strStart + QStringLiteral(" (end)"), nullptr);
    CGeoCapture* pStart = model.CreateGeoCapture();
    CGeoCapture* pEnd = pStart != nullptr ? model.CreateGeoCapture() : nullptr;
    if (pEnd == nullptr)
        return nullptr;
    DeselectEverything();
    pStart->SetCaptureType(CGeoCapture::knStart);
    pStart->SetName(strStart);
    pEnd->SetCaptureType(CGeoCapture::knEnd);
    pEnd->SetName(strEnd);
    const SVector3 vecPoint = ComputePlacementPoint(m_vecPickStart, m_vecPickEnd);
    // The ends lie 3 units to either side of the pick point along the view's right vector, 6 apart
    // if that has unit length. Without an active view the x axis serves: a point at (0, 0, 0)
    // gives (-3, 0, 0) and (3, 0, 0).
    SVector3 vecRight(1.0f, 0.0f, 0.0f);
    if (const SCameraView* pView = GetActiveView())
        vecRight = pView->m_vRight;
    pStart->SetTranslation(vecPoint - vecRight * 3.0f);
    pEnd->SetTranslation(vecPoint + vecRight * 3.0f);
    // Linked in both directions, so each end can find the other. SlotSelectSceneObject uses this
    // link to select the pair.
    pStart->SetBuddy(pEnd);
    pEnd->SetBuddy(pStart);
    AddObject(pStart);
    AddObject(pEnd);
    pStart->SetSelected(true);
    // Records the end here, as FinishObjectCreation below records only the start.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pEnd, QStringLiteral("new mesh helper"), true);
    FinishObjectCreation(pStart, QStringLiteral("new mesh helper"));
    return pStart;
}

// nShape is the index set in AddProjectorsMenu. The pick points are not used, so the projector
// stays where the model put it.
ZelDisplayObject* CTreeWindow::AddProjector(int nShape)
{
    CProjector* pProjector = GetModel().CreateProjector(nShape);
    if (pProjector == nullptr)
        return nullptr;
    DeselectEverything();
    pProjector->SetSelected(true);
    AddObject(pProjector);
    FinishObjectCreation(pProjector, QStringLiteral("new projector"));
    return pProjector;
}

void CTreeWindow::SlotAddCameraPerspective()
{
    AddSceneCamera(CSceneCamera::kPerspective);
}

void CTreeWindow::SlotAddCameraOrtho()
{
    AddSceneCamera(CSceneCamera::kOrthographic);
}

void CTreeWindow::SlotAddCameraFbx()
{
    // The application carries out the import; without one the entry does nothing.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ImportCamera();
}

void CTreeWindow::SlotDropCamera()
{
    AddDroppedCamera();
}

void CTreeWindow::SlotAddCollisionSphere()
{
    AddCollisionObject(false);
}

void CTreeWindow::SlotAddCollisionCapsule()
{
    AddCollisionObject(true);
}

// Needs a QAction as sender, since the force code is read from its data. A direct call finds no
// sender and creates nothing.
void CTreeWindow::SlotAddForce()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (pAction == nullptr)
        return;
    AddForceOfType(pAction->data().toInt());
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(true, false);
}

void CTreeWindow::SlotAddForceFromGenerators()
{
    // Passing false keeps the force away from the pick point.
    AddForceFromGenerators(false);
}

void CTreeWindow::SlotAddGeoCapture()
{
    AddMeshHelper();
}

void CTreeWindow::SlotAddProjector()
{
    if (auto* pAction = qobject_cast<QAction*>(sender()))
        AddProjector(pAction->data().toInt());
}

// Serves the entries of AddSceneObjectList and AddSelectKindMenu alike. Data that gives a pointer
// selects that one object, and data that gives null selects the whole kind. If the object has left
// the model since the menu was built, the selection stays as it was.
void CTreeWindow::SlotSelectSceneObject()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (pAction == nullptr)
        return;
    CTreeModel& model = GetModel();
    const int nKind = pAction->property("SceneKind").toInt();
    std::vector<ZelDisplayObject*> apKind = SceneObjectsOfKind(model, nKind);
    auto* pChosen = static_cast<ZelDisplayObject*>(pAction->data().value<void*>());
    // The pointer is only trusted once found among the kind's objects.
    if (pChosen != nullptr && std::find(apKind.begin(), apKind.end(), pChosen) == apKind.end())
        return;
    DeselectEverything();
    for (ZelDisplayObject* pObject : apKind)
    {
        if (pChosen != nullptr && pObject != pChosen)
            continue;
        pObject->SetSelected(true);
        // The partner is selected as well, because the end of a mesh helper has no entry in the
        // object list.
        if (auto* pCapture = dynamic_cast<CGeoCapture*>(pObject); pCapture != nullptr && pCapture->GetBuddy() != nullptr)
            pCapture->GetBuddy()->SetSelected(true);
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
    RequestRedraw();
}

// Treats the kind as one switch: if one object is hidden or isolated, all are shown, otherwise all
// are hidden. Of three cameras with one hidden, the first call shows all three and the next hides
// them, provided none is isolated. Ignored while UpdateToolbar holds m_bToggleGuard.
void CTreeWindow::ToggleKindVisibility(int nKind)
{
    if (m_bToggleGuard)
        return;
    CTreeModel& model = GetModel();
    std::vector<ZelDisplayObject*> apKind = SceneObjectsOfKind(model, nKind);
    // Exempt forces are removed before the test below, so that a hidden one among them cannot turn
    // a hide into a show.
    std::erase_if(apKind, [](ZelDisplayObject* pObject) { return pObject == nullptr || IsModelGeometryForce(pObject); });
    const bool bAnyHidden =
        std::any_of(apKind.begin(), apKind.end(), [](ZelDisplayObject* pObject) { return pObject->IsHiddenOrIsolated(); });
    for (ZelDisplayObject* pObject : apKind)
        pObject->SetHidden(!bAnyHidden);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestWindowRefresh();
    RequestRedraw();
}
