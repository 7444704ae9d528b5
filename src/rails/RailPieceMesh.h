#pragma once
// The look of a rail piece, built from parameters: two rails on cross sleepers, along the object's
// forward axis and centred on its pivot. The rails take the material's colour as it is; the
// sleepers a darker shade of it (`sleeperShade`), so a rail reads in its team colour at a glance
// and still shows its sleepers. Fills the MeshFilter when created (adding one if missing); rails
// with the same parameters share one mesh.

#include <memory>

#include "platform/Fields.h"
#include "platform/Mesh.h"
#include "platform/SceneGraph.h"

class RailPieceMesh : public Component {
    TL_COMPONENT(RailPieceMesh)
public:
    float length = 1.0f;
    // Centre to centre of the two rails.
    float gauge = 0.6f;
    float railWidth = 0.12f;
    float railHeight = 0.1f;
    int sleeperCount = 3;
    // Width across the rails, height, depth along them.
    Vec3 sleeperSize = Vec3(0.9f, 0.06f, 0.16f);
    // Vertex colour of the sleepers (the rails are white), multiplied by the material.
    float sleeperShade = 0.5f;

    std::shared_ptr<const Mesh> BuildMesh() const;

    TL_FIELDS(RailPieceMesh, t) {
        t.Field("length", &RailPieceMesh::length).Above(0).Size();
        t.Field("gauge", &RailPieceMesh::gauge).Above(0).Size();
        t.Field("railWidth", &RailPieceMesh::railWidth).Above(0).Size();
        t.Field("railHeight", &RailPieceMesh::railHeight).Above(0).Size();
        t.Field("sleeperCount", &RailPieceMesh::sleeperCount).Range(0, 16);
        t.Field("sleeperSize", &RailPieceMesh::sleeperSize).Size();
        t.Field("sleeperShade", &RailPieceMesh::sleeperShade).Range(0, 1);
    }

protected:
    void OnCreated() override;
};
