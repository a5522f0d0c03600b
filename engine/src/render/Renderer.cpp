/*
 * Breaks quads into triangles, and records draw calls to be played later, in the same order, on
 * another renderer. The recorder copies vertices and indices into shared arrays, where each call
 * keeps its offsets and counts. Replaying empties the recorder for the next round.
 */
#include "engine/Renderer.h"

#include <algorithm>

#include "engine/Texture2D.h"

namespace engine {

void Renderer::drawQuad(Texture2D* texture, const Vertex quad[4], BlendMode blend) {
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    drawTriangles(texture, quad, 4, indices, 6, blend);
}

void DrawRecorder::drawTriangles(Texture2D* texture, const Vertex* vertices, size_t vertexCount, const int* indices,
                                      size_t indexCount, BlendMode blend) {
    bool first = false;
    if (texture) {
        // An already seen texture keeps its old index, which serves both textures_ and lowest_, so
        // the two must grow together.
        const auto [at, added] = seen_.emplace(texture, textures_.size());
        first = added;
        if (first) {
            textures_.push_back(texture);
            lowest_.push_back(0);
        }
        float& lowest = lowest_[at->second];
        for (size_t i = 0; i < vertexCount; ++i) lowest = std::max(lowest, vertices[i].texCoord.y);
    }
    calls_.push_back({texture, vertices_.size(), vertexCount, indices_.size(), indexCount, blend, first});
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    // Indices stay relative to their own call: a second quad still uses 0 to 3, and replay adds
    // its firstVertex of 4.
    indices_.insert(indices_.end(), indices, indices + indexCount);
}

void DrawRecorder::replay(Renderer& renderer, const std::function<void(Texture2D*)>& beforeFirstDraw) {
    for (const Call& call : calls_) {
        if (call.firstDraw && beforeFirstDraw) beforeFirstDraw(call.texture);
        renderer.drawTriangles(call.texture, vertices_.data() + call.firstVertex, call.vertexCount,
                               indices_.data() + call.firstIndex, call.indexCount, call.blend);
    }
    calls_.clear();
    vertices_.clear();
    indices_.clear();
    textures_.clear();
    lowest_.clear();
    seen_.clear();
}

// Ask before replay, which forgets the textures; an unknown one gives 0.
int DrawRecorder::getRowsDrawn(Texture2D* texture) const {
    const auto at = seen_.find(texture);
    return at == seen_.end() ? 0 : texture->rowsReachedBy(lowest_[at->second]);
}

} // namespace engine
