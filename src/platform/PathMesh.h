#pragma once
// A track mesh extruded along a SplinePath and shown only between two percents of it, its clip
// range: a laid track grows by moving clipTo forward, a ghost outline shrinks by moving clipFrom.
//
// The mesh is made of channels. Each channel sweeps a cross-section along the path and repeats
// `count` times from start to end: the texture v coordinate runs 0..1 once per repetition, and an
// optional piece (a sleeper) sits at the middle of each repetition. The repetition count of the
// first channel is how the game measures a track's length in pieces.
//
// Vertices are in this object's local space. The mesh goes into the MeshFilter on this object
// (added if missing) and is rebuilt only when something it depends on changes: the
// clip range, the channels, the path, or the path's shape or transform (checked every late frame
// step, which is cheap when nothing moved). Steady rebuilds refill one of two meshes in place and
// allocate nothing once both exist.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Fields.h"
#include "platform/Mesh.h"
#include "platform/SceneGraph.h"
#include "platform/SplinePath.h"

struct PathMeshChannel {
    // The cross-section, in the path's right / up plane.
    std::vector<ExtrusionShape> profile;
    // Shifts the cross-section: x along the path's right, y along its up.
    Vec2 offset;
    // Times the channel repeats along the whole path; at least 1.
    int count = 1;
    // Rings of the sweep per repetition; more follows curves more closely.
    int ringsPerRepetition = 4;
    // A box at the middle of each repetition (x across, y up, z along the path); none when zero.
    Vec3 pieceSize;
    Vec3 pieceOffset;

    // Two rails on sleepers, one sleeper per repetition.
    static PathMeshChannel RailTrack(int count, float gauge = 1.0f);
    // A flat band.
    static PathMeshChannel Ribbon(int count, float width = 1.4f);

    // Bounds of what content may ask for: a track of a few hundred pieces is long.
    static constexpr int kMaxCount = 10'000;
    static constexpr size_t kMaxShapes = 16;

    TL_RECORD_FIELDS(PathMeshChannel, t) {
        t.Field("profile", &PathMeshChannel::profile).MaxItems(kMaxShapes);
        t.Field("offset", &PathMeshChannel::offset).Position();
        t.Field("count", &PathMeshChannel::count).Range(1, kMaxCount);
        t.Field("ringsPerRepetition", &PathMeshChannel::ringsPerRepetition).Range(1, 256);
        t.Field("pieceSize", &PathMeshChannel::pieceSize).Size();
        t.Field("pieceOffset", &PathMeshChannel::pieceOffset).Position();
    }
};

class PathMesh : public Component {
    TL_COMPONENT(PathMesh)

    // --- designer fields
    // The path to follow; when null, the SplinePath on this object or its nearest ancestor.
    Ref<SplinePath> spline;

    // --- clip range: percents of the path, each clamped to 0..1; empty when clipFrom >= clipTo
    double clipFrom() const { return _clipFrom; }
    double clipTo() const { return _clipTo; }
    void SetClipFrom(double percent);
    void SetClipTo(double percent);
    void SetClipRange(double from, double to);

    // --- channels
    int GetChannelCount() const { return static_cast<int>(_channels.size()); }
    const PathMeshChannel& GetChannel(int index) const {
        return _channels.at(static_cast<size_t>(index));
    }
    // Repetition count of a channel (0 when there is no such channel).
    int repetitionCount(int channel = 0) const;
    void SetChannels(std::vector<PathMeshChannel> channels);
    void AddChannel(PathMeshChannel channel);

    // --- building
    // The path meshed: `spline`, or the one found on this object or above it.
    SplinePath* path() const;
    // Rebuilds now, changed or not.
    void Rebuild();
    // Times the mesh was built; for tools and tests.
    uint64_t rebuildCount() const { return _rebuildCount; }

    // What one mesh may hold; content asking for more is refused by its check.
    static constexpr size_t kMaxChannels = 16;
    static constexpr size_t kMaxVertices = 500'000;

    // Channels are written straight in: nothing is built until the mesh is created.
    TL_FIELDS(PathMesh, t) {
        t.Field("spline", &PathMesh::spline);
        t.Field("channels", &PathMesh::_channels).MaxItems(kMaxChannels);
        t.Field("clipFrom", &PathMesh::clipFrom, &PathMesh::SetClipFrom).Range(0, 1);
        t.Field("clipTo", &PathMesh::clipTo, &PathMesh::SetClipTo).Range(0, 1);
    }
    // At least one channel, and every profile with two points or more.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnLateFrameStep() override;

private:
    void RebuildIfChanged();
    // The mesh to fill this time, emptied (see Rebuild).
    Mesh& FreeBuffer(const SplinePath* path);
    std::shared_ptr<Mesh> NewBuffer(const SplinePath* path);
    void DropBuffers();
    void BuildChannel(size_t channel, const SplinePath& path, double clipFrom, double clipTo,
                      Mesh& out);

    // A channel's rings on its fixed grid and its sleepers' poses, taken once per path shape
    // and transform: a clip change only evaluates its two end rings.
    struct ChannelGrid {
        std::vector<ExtrusionFrame> rings;
        Mesh piece;
        std::vector<Mat4> pieces;
    };
    void CacheGrid(const SplinePath& path);
    ExtrusionFrame Frame(const PathMeshChannel& channel, const SplinePath& path,
                         double percent) const;

    std::vector<PathMeshChannel> _channels;
    double _clipFrom = 0.0;
    double _clipTo = 1.0;

    bool _created = false;
    uint64_t _rebuildCount = 0;
    const SplinePath* _builtPath = nullptr;
    uint64_t _builtPathVersion = 0;
    Mat4 _builtMatrix;

    // Run-time scratch, reused by every rebuild.
    std::shared_ptr<Mesh> _buffers[2];
    size_t _current = 1;
    std::vector<ExtrusionFrame> _frames;
    std::vector<ChannelGrid> _grid;
    const SplinePath* _gridPath = nullptr;
    uint64_t _gridPathVersion = 0;
    Mat4 _gridMatrix;
};
