// Built-in mesh shapes and the mesh components.
#include <cmath>

#include "engine/render/mesh.hpp"

namespace engine {
namespace {

// u and v are half-edges, so the quad measures twice their lengths. cross(u, v) decides the
// facing, so swapping them flips both normal and winding; parallel vectors leave no normal to
// compute.
void add_quad(Mesh& m, Vec3 center, Vec3 u, Vec3 v) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    const Vec3 n = glm::normalize(glm::cross(u, v));
    for (Vec3 p : {center - u - v, center + u - v, center + u + v, center - u + v}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    // Indices are offset by the vertices already present: a second quad has base 4 and adds 4, 5,
    // 6 and 4, 6, 7.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// Faces share no vertices, so each keeps its own flat normal: 24 vertices and 36 indices for a
// cube of side 1 centred on the origin.
std::shared_ptr<Mesh> cube() {
    auto m = std::make_shared<Mesh>();
    const float h = 0.5f;
    add_quad(*m, {0, 0, h}, {h, 0, 0}, {0, h, 0});
    add_quad(*m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0});
    add_quad(*m, {h, 0, 0}, {0, 0, -h}, {0, h, 0});
    add_quad(*m, {-h, 0, 0}, {0, 0, h}, {0, h, 0});
    add_quad(*m, {0, h, 0}, {h, 0, 0}, {0, 0, -h});
    add_quad(*m, {0, -h, 0}, {h, 0, 0}, {0, 0, h});
    return m;
}

// Both counts must be above zero, since each is a divisor. Rows run from the top pole down.
std::shared_ptr<Mesh> sphere(int rings, int segments) {
    auto m = std::make_shared<Mesh>();
    const float pi = 3.14159265358979f;
    for (int r = 0; r <= rings; ++r) {
        const float phi = pi * static_cast<float>(r) / static_cast<float>(rings);
        // The inclusive bound repeats the first column at the end of each row, so the last segment
        // closes without wrapping its indices.
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi),
                         std::sin(phi) * std::sin(theta));
            m->positions.push_back(n * 0.5f);
            m->normals.push_back(n);
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // a is a vertex and b the one below it in the next row. With 24 segments a row holds
            // 25, so r = 1, s = 2 gives a = 27, b = 52 and triangles 27, 28, 52 and 52, 28, 53. At
            // the poles one of the two has practically no area.
            const std::uint32_t a = r * row + s, b = a + row;
            for (std::uint32_t i : {a, a + 1, b, b, a + 1, b + 1}) m->indices.push_back(i);
        }
    return m;
}

}  // namespace

// Builds a new mesh on each call, so editing one result leaves the others untouched.
std::shared_ptr<Mesh> Mesh::primitive(std::string_view name) {
    std::shared_ptr<Mesh> m;
    if (name == "cube") {
        m = cube();
    } else if (name == "plane") {  // 10 x 10 facing up
        m = std::make_shared<Mesh>();
        add_quad(*m, Vec3(0.0f), {5, 0, 0}, {0, 0, -5});
    } else if (name == "quad") {  // 1 x 1 facing -z (toward a camera looking along +z)
        m = std::make_shared<Mesh>();
        add_quad(*m, Vec3(0.0f), {-0.5f, 0, 0}, {0, 0.5f, 0});
    } else if (name == "sphere") {
        m = sphere(12, 24);
    } else {
        return nullptr;
    }
    m->name = std::string(name);
    return m;
}

void SpriteRenderer::describe(TypeBuilder<SpriteRenderer>& t) {
    t.field("sprite", &SpriteRenderer::sprite);
    t.field("color", &SpriteRenderer::color);
}

MeshPtr MeshFilter::resolved_mesh() const {
    if (shared_mesh) return shared_mesh;
    // Nothing is cached: a named shape is rebuilt on every call, so keep the result when it is
    // needed repeatedly.
    return Mesh::primitive(mesh);
}

// Only the recipe name is registered; shared_mesh can be set from code alone.
void MeshFilter::describe(TypeBuilder<MeshFilter>& t) {
    t.field("mesh", &MeshFilter::mesh);
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("color", &MeshRenderer::color);
    t.field("texture", &MeshRenderer::texture);
    t.field("shader", &MeshRenderer::shader);
}

ENGINE_REGISTER_COMPONENT(MeshFilter)
ENGINE_REGISTER_COMPONENT(MeshRenderer)
ENGINE_REGISTER_COMPONENT(SpriteRenderer)

}  // namespace engine
