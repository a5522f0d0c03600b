#include "engine/Renderer.h"

namespace engine {

void Renderer::drawQuad(Texture2D* texture, const Vertex quad[4], BlendMode blend) {
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    drawTriangles(texture, quad, 4, indices, 6, blend);
}

} // namespace engine
