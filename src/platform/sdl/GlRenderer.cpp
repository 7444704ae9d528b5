/*
 * Draws a frame with OpenGL: the world first, then the overlay in pixel coordinates. RenderScene
 * has the draw list sort the active mesh renderers into batches, streams their data to the GPU,
 * fills a shadow map from the light, then draws opaque surfaces, transparent ones and finally
 * trails, particles and labels. Batches come in two sorts, instanced ones that use a cached copy
 * of their mesh and merged ones that share a single world-space stream. Init must have succeeded
 * before anything is drawn, and the GL context has to be current in every call, the destructor
 * included. Much of the GL state set in one pass is relied on by the next, so the order of the
 * passes matters.
 */
#include "platform/sdl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/Mesh.h"
#include "platform/Rendering.h"
#include "platform/VirtualCamera.h"
#include "platform/render/Shaders.h"
#include "platform/sdl/GlApi.h"

namespace {

// Upload writes this layout and describes it to GL with its table of sizes; the two must change
// together, along with the inputs of the mesh shaders.
constexpr int kMeshFloats = 12;  // position 3, normal 3, uv 2, colour 4

// Returns 0 on failure, which GL never uses as a shader name. The shader is deleted then, so the
// caller has nothing to clean up, and a log longer than the array arrives cut short.
unsigned Compile(GLenum kind, const std::string& source, std::string* error) {
    const unsigned shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        if (error)
            *error = std::string("shader compile failed: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The version goes in front because GLSL wants `#version` before any other code; fragment shaders
// get the shared prelude right after it. Returns 0 on failure, with no shader or program left
// behind.
unsigned Link(const std::string& version, const char* vertex, const char* fragment,
              std::string* error) {
    const unsigned vs = Compile(GL_VERTEX_SHADER, version + vertex, error);
    if (vs == 0)
        return 0;
    const unsigned fs =
        Compile(GL_FRAGMENT_SHADER, version + Shaders::kFragmentPrelude + fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    const unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked by this and goes away with its program, so both can be
    // given up before the link result is known.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        if (error)
            *error = std::string("shader link failed: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

glm::mat4 ToGlm(const Mat4& m) {
    // glm reads the 16 floats column by column, so Mat4 has to store them that way; nothing is
    // transposed here or when the uniforms are set.
    return glm::make_mat4(m.m);
}
glm::vec3 ToGlm(Vec3 v) {
    return {v.x, v.y, v.z};
}

float FieldOfView(const Camera& camera) {
    return camera.fieldOfView;
}

// The attribute offsets assume tightly packed floats. Padding or a new member would shift what the
// shaders read without any GL error, so it stops the build instead.
static_assert(sizeof(DrawInstance) == sizeof(float) * 24, "matrix, colour, emission");
static_assert(sizeof(MergedVertex) == sizeof(float) * 16, "position, normal, uv, colour, emission");

// Attributes 4 to 9 of an instanced draw: the matrix's four columns, the colour, the emission.
void SetInstanceAttributes(size_t firstInstance) {
    // GL 3.3 and ES 3.0 cannot start an instanced draw at a given instance, so the attribute
    // pointers are moved instead. An instance takes 96 bytes: for firstInstance 10 the matrix
    // starts at byte 960 and the colour, four columns on, at 1024. The vertex array and the
    // instance buffer must both be bound.
    const size_t stride = sizeof(DrawInstance);
    for (int column = 0; column < 6; ++column) {
        const GLuint location = 4 + static_cast<GLuint>(column);
        glVertexAttribPointer(
            location, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
            reinterpret_cast<const void*>(firstInstance * stride + sizeof(float) * 4 * column));
    }
}

// The merged stream is in world space already: its draws read the identity and white where the
// instanced ones read their instance.
void SetMergedConstants() {
    // These values are read because the merged vertex array leaves attributes 4 to 8 disabled.
    // They belong to the context and not to the vertex array, so they are set for each merged
    // draw. Attribute 9, the emission, is missing here as it comes from the stream.
    glVertexAttrib4f(4, 1, 0, 0, 0);
    glVertexAttrib4f(5, 0, 1, 0, 0);
    glVertexAttrib4f(6, 0, 0, 1, 0);
    glVertexAttrib4f(7, 0, 0, 0, 1);
    glVertexAttrib4f(8, 1, 1, 1, 1);
}

// Keeps a stream buffer at least `bytes` large (doubling) and fills its start.
void StreamInto(GLenum target, size_t& capacity, const void* data, size_t bytes) {
    // Growing replaces the storage and loses what it held. From a capacity of 1000, a need of 1200
    // bytes gives 2000 and a need of 5000 gives 5000, so slowly growing scenes seldom reallocate.
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0)
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// The same for a buffer that keeps its contents: only the items in [range.first, range.second)
// changed, unless the buffer has to grow.
template <class T>
void StreamChanged(GLenum target, size_t& capacity, const std::vector<T>& items,
                   std::pair<size_t, size_t> range) {
    const size_t bytes = items.size() * sizeof(T);
    // New storage starts without contents, so every item is written, whatever the range says.
    if (bytes > capacity) {
        StreamInto(target, capacity, items.data(), bytes);
        return;
    }
    // The range counts items, not bytes: (10, 14) of 4-byte indices writes 16 bytes from byte 40.
    // An empty range leaves the buffer alone.
    if (range.second > range.first) {
        glBufferSubData(target, static_cast<GLintptr>(range.first * sizeof(T)),
                        static_cast<GLsizeiptr>((range.second - range.first) * sizeof(T)),
                        items.data() + range.first);
    }
}

}  // namespace

GlRenderer::GlRenderer() : _world(8192), _overlay(8192) {}

// The names are tested one by one because Init can stop halfway, leaving some of them unset.
GlRenderer::~GlRenderer() {
    for (auto& [mesh, gpu] : _meshes) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    if (_mesh.id)
        glDeleteProgram(_mesh.id);
    if (_shadowProgram)
        glDeleteProgram(_shadowProgram);
    if (_sprite.id)
        glDeleteProgram(_sprite.id);
    if (_instanceBuffer)
        glDeleteBuffers(1, &_instanceBuffer);
    if (_mergedVao)
        glDeleteVertexArrays(1, &_mergedVao);
    if (_mergedVbo)
        glDeleteBuffers(1, &_mergedVbo);
    if (_mergedIbo)
        glDeleteBuffers(1, &_mergedIbo);
    if (_shadowFbo)
        glDeleteFramebuffers(1, &_shadowFbo);
    if (_shadowDepth)
        glDeleteTextures(1, &_shadowDepth);
    if (_fontTexture)
        glDeleteTextures(1, &_fontTexture);
    if (_spriteVao)
        glDeleteVertexArrays(1, &_spriteVao);
    if (_spriteVbo)
        glDeleteBuffers(1, &_spriteVbo);
}

// Builds the programs, buffers, shadow map and font texture. False means a program or the shadow
// framebuffer failed; what was made by then is freed by the destructor. A missing font is only
// logged.
bool GlRenderer::Init(bool gles, std::string* error) {
    _gles = gles;
    const std::string version = gles ? "#version 300 es\n" : "#version 330 core\n";

    // All three are built before the check, so if several fail, `error` holds the message of the
    // last.
    _mesh.id = Link(version, Shaders::kMeshVertex, Shaders::kMeshFragment, error);
    _shadowProgram = Link(version, Shaders::kShadowVertex, Shaders::kShadowFragment, error);
    _sprite.id = Link(version, Shaders::kSpriteVertex, Shaders::kSpriteFragment, error);
    if (!_mesh.id || !_shadowProgram || !_sprite.id)
        return false;

    // A name the linked program does not use gives -1, and GL ignores values set at that location,
    // so a uniform the shader compiler removed does no harm.
    auto u = [](unsigned program, const char* name) { return glGetUniformLocation(program, name); };
    _mesh.viewProjection = u(_mesh.id, "uViewProjection");
    _mesh.lightViewProjection = u(_mesh.id, "uLightViewProjection");
    _mesh.textureOffset = u(_mesh.id, "uTextureOffset");
    _mesh.textureScale = u(_mesh.id, "uTextureScale");
    _mesh.lit = u(_mesh.id, "uLit");
    _mesh.texture = u(_mesh.id, "uTexture");
    _mesh.receiveShadows = u(_mesh.id, "uReceiveShadows");
    _mesh.lightDirection = u(_mesh.id, "uLightDirection");
    _mesh.lightColor = u(_mesh.id, "uLightColor");
    _mesh.ambient = u(_mesh.id, "uAmbient");
    _mesh.cameraPosition = u(_mesh.id, "uCameraPosition");
    _mesh.fogColor = u(_mesh.id, "uFogColor");
    _mesh.fogDensity = u(_mesh.id, "uFogDensity");
    _mesh.shadowStrength = u(_mesh.id, "uShadowStrength");
    _mesh.shadowTexel = u(_mesh.id, "uShadowTexel");
    _mesh.shadowMap = u(_mesh.id, "uShadowMap");
    _shadowLightViewProjection = u(_shadowProgram, "uLightViewProjection");
    _sprite.matrix = u(_sprite.id, "uMatrix");
    _sprite.texture = u(_sprite.id, "uTexture");
    _sprite.cameraPosition = u(_sprite.id, "uCameraPosition");
    _sprite.fogColor = u(_sprite.id, "uFogColor");
    _sprite.fogDensity = u(_sprite.id, "uFogDensity");

    glGenBuffers(1, &_instanceBuffer);

    // The merged stream: one vertex buffer and one index buffer, refilled each frame.
    glGenVertexArrays(1, &_mergedVao);
    glGenBuffers(1, &_mergedVbo);
    glGenBuffers(1, &_mergedIbo);
    glBindVertexArray(_mergedVao);
    glBindBuffer(GL_ARRAY_BUFFER, _mergedVbo);
    {
        const GLsizei stride = sizeof(MergedVertex);
        // Locations 4 to 8 are left out on purpose: SetMergedConstants supplies them. The emission
        // sits at 9, the same place as in an instanced draw, so one vertex shader serves both.
        const struct {
            GLuint location;
            GLint size;
            size_t offset;
        } attributes[] = {{0, 3, offsetof(MergedVertex, position)},
                          {1, 3, offsetof(MergedVertex, normal)},
                          {2, 2, offsetof(MergedVertex, uv)},
                          {3, 4, offsetof(MergedVertex, color)},
                          {9, 4, offsetof(MergedVertex, emission)}};
        for (const auto& a : attributes) {
            glEnableVertexAttribArray(a.location);
            glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(a.offset));
        }
    }
    // The element buffer binding is stored in the vertex array, so it is made while that array is
    // bound and the array is released before any other index buffer comes along.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _mergedIbo);
    glBindVertexArray(0);

    // Shadow map: depth only, compared by hand in the shader (works the same on GLES).
    glGenTextures(1, &_shadowDepth);
    glBindTexture(GL_TEXTURE_2D, _shadowDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _shadowSize, _shadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Nearest filtering hands the shader true stored depths; a blend of two depths would be the
    // depth of neither surface. ES 3.0 also does not filter depth textures read this way.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &_shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowDepth, 0);
    // There is no colour attachment, so drawing and reading of colour are both switched off; GL
    // 3.3 may otherwise call the framebuffer incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowOk) {
        if (error)
            *error = "shadow framebuffer incomplete";
        return false;
    }

    // Font atlas; without a font the game still runs, only without text.
    std::string fontError;
    if (!_font.Load(FontAtlas::DefaultPath(), 48.0f, &fontError)) {
        Log::Warningf("Text will not show: {}", fontError);
    }
    glGenTextures(1, &_fontTexture);
    glBindTexture(GL_TEXTURE_2D, _fontTexture);
    // Rows here are single bytes packed without gaps, while GL by default expects each row to
    // start at a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (_font.loaded()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, _font.pixels().data());
        _world.SetSolidUv(_font.solidU(), _font.solidV());
        _overlay.SetSolidUv(_font.solidU(), _font.solidV());
    } else {
        // Every coordinate of a one-pixel texture gives the same full value, so sprites that are
        // not text still draw without an atlas, and no solid coordinates have to be set.
        const uint8_t white = 255;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &_spriteVao);
    glGenBuffers(1, &_spriteVbo);
    glBindVertexArray(_spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    const GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, r)));
    glBindVertexArray(0);
    // Room for 4096 vertices, so that uploading meshes up to that size does not grow the array.
    _staging.reserve(4096 * kMeshFloats);
    return true;
}

// Returns the GPU copy of the batch's mesh, making or remaking it when needed. Building one ends
// with no vertex array bound, so the caller binds the result afterwards. The pointer is meant for
// immediate use, as a later upload or prune can erase the entry.
const GlRenderer::GpuMesh* GlRenderer::Upload(const DrawBatch& batch) {
    const std::shared_ptr<const Mesh>& shared = batch.filter->mesh();
    auto it = _meshes.find(batch.mesh);
    if (it != _meshes.end()) {
        // A freed mesh's address can come back for a new one: the weak pointer tells them apart.
        // A mesh refilled in place keeps its address and owner but not its revision.
        if (it->second.source.lock() == shared && it->second.revision == batch.mesh->revision)
            return &it->second;
        // The entry is for a mesh that is gone or has since been refilled, so its buffers are
        // freed and the code below builds it anew under the same address.
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        _meshes.erase(it);
    }
    const Mesh& mesh = *batch.mesh;
    const size_t n = mesh.positions.size();
    _staging.clear();
    _staging.reserve(n * kMeshFloats);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 p = mesh.positions[i];
        // Normals, uvs and colours may be shorter than the positions. The missing ones become an
        // upward normal, a zero uv and white, so each vertex still fills its twelve floats.
        const Vec3 nn = i < mesh.normals.size() ? mesh.normals[i] : Vec3::up();
        const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2();
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
        const float v[kMeshFloats] = {p.x,  p.y,  p.z, nn.x, nn.y, nn.z,
                                      uv.x, uv.y, c.r, c.g,  c.b,  c.a};
        _staging.insert(_staging.end(), v, v + kMeshFloats);
    }
    GpuMesh gpu;
    // Only a weak reference is kept, so the cache does not hold a mesh in memory; PruneMeshes
    // relies on this to see that it has gone.
    gpu.source = shared;
    gpu.revision = mesh.revision;
    gpu.indexCount = static_cast<int>(mesh.indices.size());
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_staging.size() * sizeof(float)),
                 _staging.data(), GL_STATIC_DRAW);
    const GLsizei stride = kMeshFloats * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    // The offset runs through 0, 3, 6 and 8 floats, which is byte 0, 12, 24 and 32 of a 48-byte
    // vertex.
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(sizes[a]);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // An attribute pointer takes the buffer bound at the time it is set. Binding the instance
    // buffer here leaves attributes 0 to 3 on the mesh's own buffer and puts 4 to 9 on the shared
    // one.
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    for (GLuint a = 4; a < 10; ++a) {
        glEnableVertexAttribArray(a);
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
        glVertexAttribDivisor(a, 1);
    }
    SetInstanceAttributes(0);
    glBindVertexArray(0);
    return &_meshes.emplace(batch.mesh, gpu).first->second;
}

// Frees the GPU copies of meshes nobody owns any more. Upload replaces a stale entry only when its
// address turns up again, so without this pass the others would stay until the renderer is
// destroyed.
void GlRenderer::PruneMeshes() {
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // erase returns the next entry; the erased iterator cannot be advanced.
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws with whatever program is in use, so the caller selects it and sets the uniforms of the
// pass first. The shadow pass sets no material values, which exist only in the mesh program.
void GlRenderer::DrawBatches(const std::vector<DrawBatch>& batches, bool shadowPass) {
    for (const DrawBatch& b : batches) {
        // The count means indices for a merged batch and instances for an instanced one. Both
        // passes start at `first`, so the shadow pass draws the leading shadowCount of them.
        const int count = shadowPass ? b.shadowCount : b.count;
        if (count <= 0)
            continue;
        if (!shadowPass) {
            const Material& m = *b.material;
            glUniform1i(_mesh.lit, m.lit ? 1 : 0);
            glUniform1i(_mesh.texture, static_cast<int>(m.mainTexture));
            glUniform2f(_mesh.textureOffset, m.mainTextureOffset.x, m.mainTextureOffset.y);
            glUniform2f(_mesh.textureScale, m.mainTextureScale.x, m.mainTextureScale.y);
            glUniform1i(_mesh.receiveShadows, b.receiveShadows ? 1 : 0);
        }
        if (b.merged()) {
            glBindVertexArray(_mergedVao);
            SetMergedConstants();
            // `first` is an index number here and GL wants a byte offset: 300 becomes 1200.
            glDrawElements(
                GL_TRIANGLES, count, GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(static_cast<size_t>(b.first) * sizeof(uint32_t)));
            _stats.triangles += count / 3;
        } else {
            // Several batches can share a mesh and so its vertex array, each with its own range of
            // instances. The instance pointers are therefore set again for every draw.
            const GpuMesh* gpu = Upload(b);
            glBindVertexArray(gpu->vao);
            glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
            SetInstanceAttributes(static_cast<size_t>(b.first));
            glDrawElementsInstanced(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr, count);
            // A mesh of 36 indices drawn 5 times counts 60 triangles. Both passes add to the
            // totals, so a batch that casts a shadow is counted twice.
            _stats.triangles += gpu->indexCount / 3 * count;
        }
        ++_stats.drawCalls;
    }
}

// Uploads a batch and draws it in one call. It sets the matrix and the fog density itself; the
// camera position and fog colour stay in the program from RenderScene.
void GlRenderer::DrawSprites(const SpriteBatch& batch, const float* matrix, float fogDensity) {
    const auto& v = batch.vertices();
    if (v.empty())
        return;
    glBindVertexArray(_spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    const size_t bytes = v.size() * sizeof(SpriteVertex);
    // The same growth rule as StreamInto. The contents are replaced on every call, so the world
    // and the overlay can take turns with one buffer.
    if (bytes > _spriteCapacity) {
        _spriteCapacity = std::max(bytes, _spriteCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_spriteCapacity), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), v.data());
    glUseProgram(_sprite.id);
    glUniformMatrix4fv(_sprite.matrix, 1, GL_FALSE, matrix);
    glUniform1f(_sprite.fogDensity, fogDensity);
    // RenderScene leaves unit 1 active for the shadow map. Without the switch the font would be
    // bound over it and unit 0 would stay as it was.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _fontTexture);
    glUniform1i(_sprite.texture, 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    ++_stats.drawCalls;
    _stats.triangles += static_cast<int>(v.size() / 3);
}

void GlRenderer::RenderScene(int width, int height) {
    // The counts start over here and not in RenderOverlay, so an overlay drawn afterwards adds to
    // the same frame's figures.
    _stats = {};
    const RenderSettings& settings = RenderSettings::Current();
    const Camera* camera = Camera::main();
    // A window without height would divide by zero, so it gets a square aspect.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;

    // Without a camera the scene is seen from above and behind the origin, so it still shows.
    Vec3 cameraPosition{0, 12, -16};
    // The vector is 20 long, so forward is (0, -0.6, 0.8); crossed with right it gives an up of
    // (0, 0.8, 0.6).
    Vec3 cameraForward = Vec3(0, -12, 16).normalized();
    Vec3 cameraRight = Vec3::right();
    Vec3 cameraUp = Vec3::Cross(cameraForward, cameraRight);
    Color background = Color(0.55f, 0.78f, 0.95f, 1.0f);
    glm::mat4 viewProjection;
    if (camera != nullptr) {
        const SceneObject& o = camera->sceneObject();
        cameraPosition = o.position();
        cameraForward = o.forward();
        cameraRight = o.right();
        cameraUp = o.up();
        background = camera->backgroundColor;
        viewProjection =
            ToGlm(camera->ProjectionMatrix(aspect, FieldOfView(*camera)) * camera->ViewMatrix());
    } else {
        const Quat look = Quat::LookRotation(cameraForward);
        viewProjection = ToGlm(Camera::Perspective(60.0f, aspect, 0.3f, 500.0f) *
                               Camera::ViewMatrix(cameraPosition, look));
    }

    _drawList.Build(MeshRenderer::active(), cameraPosition);
    _stats.instances = _drawList.objectCount();
    const auto& instances = _drawList.instances();
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    // Instances are written in full each frame, while the merged stream below sends only the
    // ranges the draw list reports as rewritten.
    StreamInto(GL_ARRAY_BUFFER, _instanceCapacity, instances.data(),
               instances.size() * sizeof(DrawInstance));
    // The vertex array has to be bound before the indices are written, or they would go to the
    // element buffer of another one.
    glBindVertexArray(_mergedVao);
    glBindBuffer(GL_ARRAY_BUFFER, _mergedVbo);
    StreamChanged(GL_ARRAY_BUFFER, _mergedVertexCapacity, _drawList.mergedVertices(),
                  _drawList.rewrittenVertices());
    // The element buffer is the vertex array's: bound with it.
    StreamChanged(GL_ELEMENT_ARRAY_BUFFER, _mergedIndexCapacity, _drawList.mergedIndices(),
                  _drawList.rewrittenIndices());
    glBindVertexArray(0);

    // --- shadow map: an orthographic box around where the camera looks
    const Vec3 lightTravel = settings.lightDirection.normalized().sqrMagnitude() > 0
                                 ? settings.lightDirection.normalized()
                                 : Vec3(0, -1, 0);
    // The box is centred 14 units ahead of the camera and reaches 28 to each side, so 56 units
    // share the map's width. The light's eye stands 60 units back, and with planes at 1 and 140
    // the depth runs from 59 units before the centre to 80 beyond it. Widening the box covers more
    // ground with coarser shadows.
    const Vec3 focus = cameraPosition + cameraForward * 14.0f;
    const float reach = 28.0f;
    const glm::vec3 lightEye = ToGlm(focus - lightTravel * 60.0f);
    // lookAt cannot build a view when up runs along the line of sight, so a nearly vertical light
    // takes the z axis as up.
    const glm::vec3 lightUp =
        std::fabs(lightTravel.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 lightViewProjection = glm::ortho(-reach, reach, -reach, reach, 1.0f, 140.0f) *
                                          glm::lookAt(lightEye, ToGlm(focus), lightUp);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glViewport(0, 0, _shadowSize, _shadowSize);
    glEnable(GL_DEPTH_TEST);
    // Clearing depth obeys the depth mask, so writes must be on before the clear below.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    // With culling off both sides of a surface cast, so open or thin meshes leave no holes in
    // their shadows.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Stored depths are pushed a little away from the light, or a lit surface would shade itself
    // in stripes where its own depth rounds the wrong way.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(_shadowProgram);
    glUniformMatrix4fv(_shadowLightViewProjection, 1, GL_FALSE,
                       glm::value_ptr(lightViewProjection));
    // Only the opaque list goes into the map, so transparent surfaces cast no shadow.
    DrawBatches(_drawList.opaque(), true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // --- the scene
    glViewport(0, 0, width, height);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The game's meshes wind clockwise seen from the front, and the picture keeps that winding.
    glFrontFace(GL_CW);
    glUseProgram(_mesh.id);
    glUniformMatrix4fv(_mesh.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(_mesh.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    // The setting says which way the light travels, and the shader is given the opposite, the way
    // from a surface to the light.
    const Vec3 towardsLight = -lightTravel;
    glUniform3f(_mesh.lightDirection, towardsLight.x, towardsLight.y, towardsLight.z);
    const Color lc = settings.lightColor * settings.lightIntensity;
    glUniform3f(_mesh.lightColor, lc.r, lc.g, lc.b);
    glUniform3f(_mesh.ambient, settings.ambientLight.r, settings.ambientLight.g,
                settings.ambientLight.b);
    glUniform3f(_mesh.cameraPosition, cameraPosition.x, cameraPosition.y, cameraPosition.z);
    glUniform3f(_mesh.fogColor, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    // Fog that is switched off is sent as zero density, so the shader needs no switch of its own.
    glUniform1f(_mesh.fogDensity, settings.fog ? settings.fogDensity : 0.0f);
    glUniform1f(_mesh.shadowStrength, settings.shadowStrength);
    glUniform1f(_mesh.shadowTexel, 1.0f / static_cast<float>(_shadowSize));
    // The shadow map lives on unit 1 and the font on unit 0, so drawing sprites does not push it
    // out.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _shadowDepth);
    glUniform1i(_mesh.shadowMap, 1);
    DrawBatches(_drawList.opaque(), false);

    // Transparent surfaces blend over what is behind them and hide nothing. They are pushed a
    // little away in depth, so where one lies on an opaque surface (a ghost track under the laid
    // one) the opaque surface wins everywhere instead of the two fighting pixel by pixel.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 8.0f);
    DrawBatches(_drawList.transparent(), false);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // --- trails, particles and world text, in one batch
    _world.Clear();
    // With depth writes off, whatever comes later in the batch blends over what came before:
    // trails, then particles, then labels.
    for (const TrailRenderer* t : TrailRenderer::active())
        _world.AddTrail(*t, cameraPosition);
    for (const ParticleEffect* p : ParticleEffect::active()) {
        // The camera's right and up axes are handed over so that flat quads can be laid out facing
        // the viewer, as for the labels below.
        _world.AddParticles(*p, cameraRight, cameraUp);
    }
    for (const TextLabel3D* l : TextLabel3D::active()) {
        _world.AddLabel(_font, *l, cameraRight, cameraUp);
    }
    // Culling goes off so that sprites show whichever way their triangles wind.
    glDisable(GL_CULL_FACE);
    // glUniform acts on the program in use, so the sprite program is selected here even though
    // DrawSprites selects it again.
    glUseProgram(_sprite.id);
    glUniform3f(_sprite.cameraPosition, cameraPosition.x, cameraPosition.y, cameraPosition.z);
    glUniform3f(_sprite.fogColor, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    DrawSprites(_world, glm::value_ptr(viewProjection), settings.fog ? settings.fogDensity : 0.0f);
    // Depth writes were off since the transparent pass, so sprites were hidden by nearer opaque
    // surfaces but left no depth of their own.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);

    // Looking through the whole cache is spread out to once in 120 frames, about two seconds at 60
    // frames a second; until then a dropped mesh costs only memory.
    if (++_framesSincePrune >= 120) {
        _framesSincePrune = 0;
        PruneMeshes();
    }
}

// Draws the overlay batch over the finished scene, so it comes after RenderScene, whose clear
// would wipe it. An empty batch returns before any GL state is touched.
void GlRenderer::RenderOverlay(int width, int height) {
    if (_overlay.vertices().empty())
        return;
    glViewport(0, 0, width, height);
    // The scene's depths are still in the buffer and would hide parts of the overlay.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Bottom and top are given as height and 0, which makes y run downwards: pixel (0, 0) lands in
    // the top left corner and (width, height) in the bottom right. At a width of 540, x = 270 is
    // the middle.
    const glm::mat4 pixels =
        glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    DrawSprites(_overlay, glm::value_ptr(pixels), 0.0f);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

// Reads the framebuffer bound at the moment into `rgba`, four bytes a pixel with the top row
// first. For the window this belongs before the buffers are swapped, as the back buffer's contents
// are undefined afterwards.
void GlRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's first row is the bottom one.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    // Rows trade places from the outside in. With a height of 5, rows 0 and 4 swap, then 1 and 3,
    // and the middle row stays; going the full height would swap them all back.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
}
