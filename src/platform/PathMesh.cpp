#include "platform/PathMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// NaN and both infinities become 0, so an infinite clip end gives 0, not 1.
double Clamp01(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

}  // namespace

// --- channels

PathMeshChannel PathMeshChannel::RailTrack(int count, float gauge) {
    PathMeshChannel channel;
    channel.profile = MeshBuilder::RailsProfile(gauge, 0.12f, 0.12f);
    channel.offset = Vec2(0.0f, 0.1f);  // rails sit on the sleepers
    channel.count = count;
    channel.pieceSize = Vec3(gauge * 1.4f, 0.1f, 0.25f);
    // Half the 0.1 height, so the box spans 0 to 0.1 and its top meets the profile's offset.
    channel.pieceOffset = Vec3(0.0f, 0.05f, 0.0f);
    return channel;
}

PathMeshChannel PathMeshChannel::Ribbon(int count, float width) {
    PathMeshChannel channel;
    channel.profile = MeshBuilder::RibbonProfile(width);
    channel.count = count;
    return channel;
}

// --- clip range

void PathMesh::SetClipFrom(double percent) {
    SetClipRange(percent, _clipTo);
}

void PathMesh::SetClipTo(double percent) {
    SetClipRange(_clipFrom, percent);
}

void PathMesh::SetClipRange(double from, double to) {
    from = Clamp01(from);
    to = Clamp01(to);
    // Compared after clamping, so setting 1.5 over 1 costs no rebuild.
    if (from == _clipFrom && to == _clipTo)
        return;
    _clipFrom = from;
    _clipTo = to;
    if (_created)
        Rebuild();
}

// --- channels

int PathMesh::repetitionCount(int channel) const {
    if (channel < 0 || channel >= GetChannelCount())
        return 0;
    return std::max(1, _channels[static_cast<size_t>(channel)].count);
}

void PathMesh::SetChannels(std::vector<PathMeshChannel> channels) {
    _channels = std::move(channels);
    DropBuffers();
    if (_created)
        Rebuild();
}

void PathMesh::AddChannel(PathMeshChannel channel) {
    _channels.push_back(std::move(channel));
    DropBuffers();
    if (_created)
        Rebuild();
}

// --- building

SplinePath* PathMesh::path() const {
    // Looked up on each call, so RebuildIfChanged also notices a different parent path.
    if (SplinePath* s = spline.get())
        return s;
    return sceneObject().GetComponentInParent<SplinePath>(true);
}

void PathMesh::OnCreated() {
    _created = true;
    if (GetComponent<MeshFilter>() == nullptr)
        sceneObject().AddComponent<MeshFilter>();
    Rebuild();
    // The other mesh of the pair too, so that even the first clip change allocates nothing.
    std::shared_ptr<Mesh>& spare = _buffers[1 - _current];
    if (!spare)
        spare = NewBuffer(path());
}

void PathMesh::OnLateFrameStep() {
    RebuildIfChanged();
}

void PathMesh::RebuildIfChanged() {
    const SplinePath* p = path();
    const bool samePath = p == _builtPath && (p == nullptr || p->version() == _builtPathVersion);
    const Mat4& world = sceneObject().localToWorldMatrix();
    // Samples are in world space but the mesh is local, so moving the object alone makes it stale.
    // The compare is bit for bit.
    if (samePath && std::memcmp(world.m, _builtMatrix.m, sizeof(world.m)) == 0)
        return;
    Rebuild();
}

void PathMesh::Rebuild() {
    const SplinePath* p = path();
    _builtPath = p;
    _builtPathVersion = p ? p->version() : 0;
    _builtMatrix = sceneObject().localToWorldMatrix();
    ++_rebuildCount;
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (filter == nullptr)
        filter = &sceneObject().AddComponent<MeshFilter>();
    Mesh& mesh = FreeBuffer(p);
    if (p != nullptr && _clipFrom < _clipTo) {
        for (size_t i = 0; i < _channels.size(); ++i)
            BuildChannel(i, *p, _clipFrom, _clipTo, mesh);
    }
    ++mesh.revision;
    filter->SetMesh(_buffers[_current]);
}

Mesh& PathMesh::FreeBuffer(const SplinePath* p) {
    // A growing track rebuilds often: two meshes take turns, and the one the filter does not
    // hold (nor anyone else) is refilled in place, so steady rebuilds allocate nothing. A mesh
    // still held elsewhere is left alone and a new one takes its place.
    const size_t next = 1 - _current;
    std::shared_ptr<Mesh>& buffer = _buffers[next];
    if (!buffer || buffer.use_count() > 1)
        buffer = NewBuffer(p);
    buffer->Clear();
    _current = next;
    return *buffer;
}

std::shared_ptr<Mesh> PathMesh::NewBuffer(const SplinePath* p) {
    auto buffer = std::make_shared<Mesh>();
    // Room for the whole path at once, so the buffer does not grow as the clip range does (a
    // path that changes shape may still make it grow).
    if (p != nullptr) {
        for (size_t i = 0; i < _channels.size(); ++i)
            BuildChannel(i, *p, 0.0, 1.0, *buffer);
    }
    return buffer;
}

void PathMesh::DropBuffers() {
    // Other channels need other room: the next rebuilds start fresh meshes sized for them.
    _buffers[0].reset();
    _buffers[1].reset();
    _gridPath = nullptr;
}

void PathMesh::CacheGrid(const SplinePath& path) {
    const Mat4& world = sceneObject().localToWorldMatrix();
    if (_gridPath == &path && _gridPathVersion == path.version() && _grid.size() == _channels.size() &&
        std::memcmp(world.m, _gridMatrix.m, sizeof(world.m)) == 0)
        return;
    _gridPath = &path;
    _gridPathVersion = path.version();
    _gridMatrix = world;
    _grid.resize(_channels.size());
    for (size_t index = 0; index < _channels.size(); ++index) {
        const PathMeshChannel& channel = _channels[index];
        const int count = std::max(1, channel.count);
        const int steps = count * std::max(1, channel.ringsPerRepetition);
        ChannelGrid& grid = _grid[index];
        grid.rings.clear();
        for (int k = 0; k <= steps; ++k)
            grid.rings.push_back(Frame(channel, path, static_cast<double>(k) / steps));
        grid.pieces.clear();
        if (channel.pieceSize.x <= 0.0f || channel.pieceSize.y <= 0.0f ||
            channel.pieceSize.z <= 0.0f)
            continue;
        grid.piece = MeshBuilder::Box(channel.pieceSize);
        const Mat4 toLocal = sceneObject().worldToLocalMatrix();
        const Quat localRotation = Quat::Inverse(sceneObject().rotation());
        for (int i = 0; i < count; ++i) {
            const PathSample s = path.Evaluate((i + 0.5) / count);
            const Vec3 at = s.position + s.right() * channel.pieceOffset.x +
                            s.up * channel.pieceOffset.y + s.forward * channel.pieceOffset.z;
            grid.pieces.push_back(Mat4::TRS(toLocal.MultiplyPoint(at), localRotation * s.rotation,
                                            Vec3::one()));
        }
    }
}

ExtrusionFrame PathMesh::Frame(const PathMeshChannel& channel, const SplinePath& path,
                               double percent) const {
    const Mat4 toLocal = sceneObject().worldToLocalMatrix();
    const PathSample s = path.Evaluate(percent);
    const Vec3 right = toLocal.MultiplyVector(s.right()).normalized();
    const Vec3 up = toLocal.MultiplyVector(s.up).normalized();
    const Vec3 position =
        toLocal.MultiplyPoint(s.position) + right * channel.offset.x + up * channel.offset.y;
    return {position, right, up, static_cast<float>(percent * std::max(1, channel.count))};
}

void PathMesh::BuildChannel(size_t index, const SplinePath& path, double clipFrom, double clipTo,
                            Mesh& out) {
    CacheGrid(path);
    const PathMeshChannel& channel = _channels[index];
    const ChannelGrid& grid = _grid[index];
    const int count = std::max(1, channel.count);
    const int steps = count * std::max(1, channel.ringsPerRepetition);

    // Rings at the clip ends and at every grid percent strictly between them, so that a ring
    // never moves as the clip range grows. The grid rings are evaluated once per path shape.
    std::vector<ExtrusionFrame>& frames = _frames;
    frames.clear();
    frames.reserve(static_cast<size_t>(steps + 2));
    frames.push_back(Frame(channel, path, clipFrom));
    const int firstStep = static_cast<int>(std::floor(clipFrom * steps)) + 1;
    for (int k = firstStep; k < steps && static_cast<double>(k) / steps < clipTo; ++k) {
        if (static_cast<double>(k) / steps > clipFrom)
            frames.push_back(grid.rings[static_cast<size_t>(k)]);
    }
    frames.push_back(Frame(channel, path, clipTo));
    MeshBuilder::ExtrudeInto(out, channel.profile, frames);

    for (size_t i = 0; i < grid.pieces.size(); ++i) {
        const double middle = (static_cast<double>(i) + 0.5) / count;
        if (middle < clipFrom || middle > clipTo)
            continue;
        out.Append(grid.piece, grid.pieces[i]);
    }
}
