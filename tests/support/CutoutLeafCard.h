#pragma once

#include "assets/CAssets.h"
#include "tests/support/AssetPaneWindow.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A leaf texture in the folder: an opaque ellipse on a transparent square.
inline QString WriteCutoutLeafTexture(const QTemporaryDir& folder)
{
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor(40, 140, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(34, 10, 60, 108));
    painter.end();
    const QString strPath = folder.filePath(QStringLiteral("leaf.png"));
    EXPECT_TRUE(image.save(strPath, "PNG"));
    return strPath;
}

// A material with the leaf texture and an embedded mesh drawn on it; the mesh's id.
inline int AddCutoutLeafCard(SAssetPaneWindow& app)
{
    CAssets& assets = app.Assets();
    CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("leaf", -1)];
    material.Maps[CAssets::SLOT_COLOR].TexFilename = WriteCutoutLeafTexture(app.m_folder).toStdString();
    const int nMaterial = material.ID;
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("card", -1)];
    mesh.Embedded = true;
    mesh.MaterialID = nMaterial;
    assets.RebuildIndexMaps();
    return mesh.ID;
}

// The shown window with a new tree holding the leaf card, selected in the mesh pane; the mesh's id.
inline int OpenCutoutLeafCardTree(SAssetPaneWindow& app)
{
    app.m_window.show();
    app.OpenNewTree(QStringLiteral("Card.avp"));
    const int nMeshId = AddCutoutLeafCard(app);
    app.m_window.ShowAssetInPane(2, nMeshId);
    return nMeshId;
}
