#pragma once

// One collection of a document or snapshot: the collection element and the element of each object in it.
struct SDocumentCollection
{
    const char* m_pCollection;
    const char* m_pElement;
};

// Collections in reading order: generators come before links and nodes, which find their generators
// through the GUID-text map. Projectors and mesh helpers are here so that undo and redo put them back too.
inline constexpr SDocumentCollection kaDocumentCollections[] = {
    {"Forces", "Force"},
    {"Generators", "Generator"},
    {"Links", "Link"},
    {"Nodes", "Node"},
    {"CollisionObjects", "CollisionObject"},
    {"SceneCameras", "SceneCamera"},
    {"Projectors", "Projector"},
    {"GeoCaptures", "GeoCapture"},
};
