/*
 * Builds the sketch dialog and links its controls to the canvas, which holds the image, the
 * placement and the strokes; the dialog keeps no copy of them. Wheel movements are added to the
 * placement read back from the canvas, and OK asks the canvas to convert its strokes. The
 * constructor restores image and placement from the settings and the destructor writes them back,
 * whichever way the dialog was closed. The model and tree window have to be set before OK, or the
 * conversion does nothing.
 */
#include "gui/generation/CSketchPad.h"

#include "framework/ZelImage.h"
#include "gui/generation/CSketch.h"
#include "gui/kit/CThumbWheel.h"
#include "gui/kit/CWidgetKitHost.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{

// A stored number that is not one, or not finite, counts as absent.
float SketchPadStoredFloat(const QSettings& settings, const char* szKey, float fDefault)
{
    // Two tests are needed: text such as "abc" fails the conversion, while an infinite value may
    // convert and is caught by isfinite.
    bool bOk = false;
    const float fValue = settings.value(QString::fromLatin1(szKey), fDefault).toFloat(&bOk);
    return bOk && std::isfinite(fValue) ? fValue : fDefault;
}

} // namespace

CSketchPad::CSketchPad(QWidget* pParent) : QDialog(pParent)
{
    // Creates the widgets that the connections and the restored settings below rely on, so it must
    // come first.
    BuildForm();
    // Accepting closes the dialog first; the conversion runs after.
    connect(m_pwButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pwButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Slots run in the order they were connected, so this one follows accept(). Under exec() the
    // dialog's event loop ends only after this signal has been handled, so the generators exist by
    // the time exec() returns.
    connect(m_pwButtonBox, &QDialogButtonBox::accepted, this, &CSketchPad::MakeGenerators);
    connect(m_pwChooseImage, &QPushButton::clicked, this, &CSketchPad::ChooseImage);
    connect(m_pwXWheel, &CThumbWheel::SignalValueChanged, this, &CSketchPad::XMoved);
    connect(m_pwYWheel, &CThumbWheel::SignalValueChanged, this, &CSketchPad::YMoved);
    connect(m_pwScaleWheel, &CThumbWheel::SignalValueChanged, this, &CSketchPad::ScaleMoved);

    const QSettings settings;
    // Without an entry the canvas is left with no image, yet the placement below is restored all
    // the same.
    const QString strImage = settings.value(QStringLiteral("SketchImage")).toString();
    if (!strImage.isEmpty())
        m_pwSketch->SetBackgroundImage(strImage);
    // After the image, so that the stored placement wins over the image's reset.
    float fScale = SketchPadStoredFloat(settings, "SketchScale", 1.0f);
    // A scale that is too small goes back to full size, not to the minimum: a stored 0.005 becomes
    // 1, not 0.01.
    if (!(fScale >= kfMinimumScale))
        fScale = 1.0f;
    m_pwSketch->SetImagePlacement(SketchPadStoredFloat(settings, "SketchX", 0.0f),
                                  SketchPadStoredFloat(settings, "SketchY", 0.0f), fScale);
}

CSketchPad::~CSketchPad()
{
    // The canvas is a child widget, deleted by the base class after this body, so it can still be
    // read here.
    QSettings settings;
    // A stored image that no longer loads keeps its entry: the canvas then has no path of its own.
    if (!m_pwSketch->GetImagePath().isEmpty())
        settings.setValue(QStringLiteral("SketchImage"), m_pwSketch->GetImagePath());
    // The placement is written even when there is no image path, so the entries always match what
    // the canvas last held.
    settings.setValue(QStringLiteral("SketchX"), m_pwSketch->GetImageX());
    settings.setValue(QStringLiteral("SketchY"), m_pwSketch->GetImageY());
    settings.setValue(QStringLiteral("SketchScale"), m_pwSketch->GetImageScale());
}

// Builds the form by hand. Widgets and layouts are handed to a parent, which deletes them, so the
// member pointers own nothing.
void CSketchPad::BuildForm()
{
    setObjectName(QStringLiteral("CSketchPad"));
    setWindowTitle(tr("New from Sketch"));
    resize(801, 910);
    auto* pVertical = new QVBoxLayout(this);
    pVertical->setObjectName(QStringLiteral("verticalLayout"));
    // A blank canvas says nothing of how to use it.
    auto* pHelp = new QLabel(tr("Draw the trunk up from the ground line with the left mouse button, then draw each "
                                "branch starting on a stroke you drew before. The middle button pans, the wheel "
                                "zooms. OK makes the tree."),
                             this);
    pHelp->setObjectName(QStringLiteral("m_pwInstructions"));
    pHelp->setWordWrap(true);
    pVertical->addWidget(pHelp);
    m_pwSketch = new CSketch(this);
    m_pwSketch->setObjectName(QStringLiteral("m_pwSketch"));
    // The canvas is the one row with a stretch factor, so extra height goes to it and not to the
    // controls.
    pVertical->addWidget(m_pwSketch, 1);

    auto* pHorizontal = new QHBoxLayout;
    pHorizontal->setObjectName(QStringLiteral("horizontalLayout"));
    pVertical->addLayout(pHorizontal);

    auto* pBackground = new QGroupBox(QStringLiteral("Background image"), this);
    pBackground->setObjectName(QStringLiteral("groupBox_2"));
    pBackground->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* pBackgroundForm = new QFormLayout(pBackground);
    pBackgroundForm->setObjectName(QStringLiteral("formLayout"));
    pBackgroundForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pwChooseImage = new QPushButton(QStringLiteral("Choose..."), pBackground);
    m_pwChooseImage->setObjectName(QStringLiteral("m_pwChooseImage"));
    auto* pImageLabel = new QLabel(QStringLiteral("Image"), pBackground);
    pImageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pBackgroundForm->addRow(pImageLabel, m_pwChooseImage);
    // Makes a wheel, adds it to the form as a labelled row and returns it for its member. The rows
    // appear in the order of the calls.
    const auto wheel = [pBackground, pBackgroundForm](const char* szName, const char* szLabel) {
        auto* pWheel = new CThumbWheel(pBackground);
        pWheel->setObjectName(QString::fromLatin1(szName));
        pBackgroundForm->addRow(QString::fromLatin1(szLabel), pWheel);
        return pWheel;
    };
    m_pwXWheel = wheel("m_pwXWheel", "X position");
    m_pwYWheel = wheel("m_pwYWheel", "Y position");
    m_pwScaleWheel = wheel("m_pwScaleWheel", "Scale");
    pHorizontal->addWidget(pBackground, 1);
    pHorizontal->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    // Height, target and leaf style are not read by the conversion: the group stays hidden.
    m_pwAttributes = new QGroupBox(QStringLiteral("Attributes"), this);
    m_pwAttributes->setObjectName(QStringLiteral("groupBox"));
    auto* pAttributesForm = new QFormLayout(m_pwAttributes);
    pAttributesForm->setObjectName(QStringLiteral("formLayout_2"));
    pAttributesForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* pHeight = new QDoubleSpinBox(m_pwAttributes);
    pHeight->setObjectName(QStringLiteral("doubleSpinBox"));
    pAttributesForm->addRow(QStringLiteral("Height"), pHeight);
    auto* pTarget = new QComboBox(m_pwAttributes);
    pTarget->setObjectName(QStringLiteral("comboBox_2"));
    pTarget->addItems({QStringLiteral("VFX (polygonal)"), QStringLiteral("VFX (subdivision surface)"),
                       QStringLiteral("Real-time")});
    pAttributesForm->addRow(QStringLiteral("Target"), pTarget);
    auto* pLeaves = new QComboBox(m_pwAttributes);
    pLeaves->setObjectName(QStringLiteral("comboBox"));
    pLeaves->addItems({QStringLiteral("Broadleaf"), QStringLiteral("Needles")});
    pAttributesForm->addRow(QStringLiteral("Leaf style"), pLeaves);
    pHorizontal->addWidget(m_pwAttributes, 2);
    // A hidden widget takes no room in a layout, so the background group gets the whole row
    // despite this group's larger stretch.
    m_pwAttributes->hide();

    m_pwButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_pwButtonBox->setObjectName(QStringLiteral("m_pwButtonBox"));
    pVertical->addWidget(m_pwButtonBox);
}

// The pointer is passed straight on to the canvas, which does not take ownership; the model must
// outlive any conversion. The same holds for the tree window.
void CSketchPad::SetModel(CTreeModel* pModel)
{
    m_pwSketch->SetModel(pModel);
}

void CSketchPad::SetTreeWindow(CTreeDocument* pWindow)
{
    m_pwSketch->SetTreeWindow(pWindow);
}

void CSketchPad::MakeGenerators()
{
    m_pwSketch->MakeGenerators();
}

void CSketchPad::ChooseImage()
{
    // Without a host there is no file dialog to open, and a cancelled one returns an empty path;
    // both leave the present image and placement alone.
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (pHost == nullptr)
        return;
    const QString strPath = pHost->GetOpenFileName(this, QStringLiteral("Open Image"),
                                                   QString::fromStdString(GetImageFileFilter()), QString());
    if (strPath.isEmpty())
        return;
    // A new image starts at offset 0 and scale 1, so the placement of the previous one is not
    // carried over.
    m_pwSketch->SetBackgroundImage(strPath);
    m_pwSketch->update();
}

// The argument is a movement, not a position: 5 followed by -2 leaves the image 3 units further
// right. The other two values are read back and passed on unchanged.
void CSketchPad::XMoved(int nPixels)
{
    m_pwSketch->SetImagePlacement(m_pwSketch->GetImageX() + float(nPixels), m_pwSketch->GetImageY(),
                                  m_pwSketch->GetImageScale());
}

// Positive movement raises the image, since y grows upwards in world units.
void CSketchPad::YMoved(int nPixels)
{
    m_pwSketch->SetImagePlacement(m_pwSketch->GetImageX(), m_pwSketch->GetImageY() + float(nPixels),
                                  m_pwSketch->GetImageScale());
}

void CSketchPad::ScaleMoved(int nPixels)
{
    // A scale at or below zero would turn the image inside out or away; it stops just above.
    const float fScale = std::max(kfMinimumScale, m_pwSketch->GetImageScale() + float(nPixels) / 100.0f);
    m_pwSketch->SetImagePlacement(m_pwSketch->GetImageX(), m_pwSketch->GetImageY(), fScale);
}
